// Search state. Placeholder: no pattern, no highlights, nothing hidden, no
// search ever finds its line.
#include "search/search.h"

#include "display/line_reader.h"

void search_state_reset() {}
void hilite_list_clear() {}

int filter_active() { return 0; }
void hilite_precompute(FilePos, FilePos, int) {}
int range_is_highlighted(FilePos, FilePos, int, int* found) {
    if (found != nullptr) *found = 0;
    return 0;
}
int line_hidden_by_filter(FilePos) {
    return 0;
}
void hilite_redraw_screen(int) {}
int search_run(int, const char*, int count) {
    return count;
}
int filter_install(const char*, int) {
    return 0;
}
void hilite_toggle() {}
void unread_mark_clear() {
    unread_mark_start = unread_mark_end = NO_POS;
}
void hilite_settings_changed() {}
void search_case_changed() {}
