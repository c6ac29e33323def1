// Search state. Placeholder: no pattern, no highlights, nothing hidden.
#include "search/search.h"

void search_state_reset() {}
void hilite_list_clear() {}

int filter_active() { return 0; }
void hilite_precompute(FilePos, FilePos, int) {}
int range_is_highlighted(FilePos, FilePos, int, int* found) {
    if (found != nullptr) *found = 0;
    return 0;
}
int line_hidden_by_filter(FilePos) { return 0; }
void hilite_redraw_screen(int) {}
