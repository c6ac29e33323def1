#pragma once
// What the display asks of the layers above it: search (highlights and the
// filter) and marks (the position a jump leaves). Start-up registers the
// table; until then nothing is highlighted, hidden or marked.

#include "base/types.h"

struct DisplayHooks {
    // Whether a display filter hides lines.
    int (*filter_active)();
    // Records matches and hidden lines in [start, end) before rows are
    // built; end NO_POS reads on, a line limit of -1 sets none.
    void (*hilite_precompute)(FilePos start, FilePos end, int line_limit);
    // Whether [start, end) overlaps a shown match or the unread mark; *found
    // (when given) says whether any match overlaps at all.
    int (*range_is_highlighted)(FilePos start, FilePos end, int ignore_hidden, int* found);
    // Whether the filter hides the line that starts at pos.
    int (*line_hidden_by_filter)(FilePos pos);
    // Draws again the screen rows that hold highlights.
    void (*hilite_redraw_screen)(int all);
    // A jump is about to leave the current position: remember it.
    void (*mark_set_last)();
};

void display_set_hooks(const DisplayHooks& hooks);

int dh_filter_active();
void dh_hilite_precompute(FilePos start, FilePos end, int line_limit);
int dh_range_is_highlighted(FilePos start, FilePos end, int ignore_hidden, int* found);
int dh_line_hidden_by_filter(FilePos pos);
void dh_hilite_redraw_screen(int all);
void dh_mark_set_last();
