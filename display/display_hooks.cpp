// The display's calls upward, each neutral while its hook is unset.
#include "display/display_hooks.h"

// Wiring, set once by start-up.
static DisplayHooks dh_hooks = {};

void display_set_hooks(const DisplayHooks& hooks) {
    // The table is copied whole, so each hook left null keeps its neutral answer.
    dh_hooks = hooks;
}

int dh_filter_active() {
    return dh_hooks.filter_active ? dh_hooks.filter_active() : 0;
}

void dh_hilite_precompute(FilePos start, FilePos end, int line_limit) {
    if (dh_hooks.hilite_precompute) dh_hooks.hilite_precompute(start, end, line_limit);
}

int dh_range_is_highlighted(FilePos start, FilePos end, int ignore_hidden, int* found) {
    // With no hook, *found is still written as 0, so a caller can always read it after the call.
    if (dh_hooks.range_is_highlighted)
        return dh_hooks.range_is_highlighted(start, end, ignore_hidden, found);
    if (found != nullptr) *found = 0;
    return 0;
}

int dh_line_hidden_by_filter(FilePos pos) {
    return dh_hooks.line_hidden_by_filter ? dh_hooks.line_hidden_by_filter(pos) : 0;
}

void dh_hilite_redraw_screen(int all) {
    if (dh_hooks.hilite_redraw_screen) dh_hooks.hilite_redraw_screen(all);
}

void dh_mark_set_last() {
    if (dh_hooks.mark_set_last) dh_hooks.mark_set_last();
}
