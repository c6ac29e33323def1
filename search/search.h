#pragma once
// Searching, highlighting and the filter.

#include "base/types.h"

void search_state_reset();
// Forgets the matches recorded for the file being left.
void hilite_list_clear();


// Whether a display filter hides lines (never for the help text).
int filter_active();
// Records matches and hidden lines in [start, end) before rows are built;
// end NO_POS reads on, a line limit of -1 sets none.
void hilite_precompute(FilePos start, FilePos end, int line_limit);
// Whether [start, end) overlaps a shown match or the unread mark; end may be
// NO_POS. *found (when given) says whether any match overlaps at all.
int range_is_highlighted(FilePos start, FilePos end, int ignore_hidden, int* found);
// Whether the filter hides the line that starts at pos.
int line_hidden_by_filter(FilePos pos);
// Draws again the screen rows that hold highlights (after a jump with -w).
void hilite_redraw_screen(int all);
