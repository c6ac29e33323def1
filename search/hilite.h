#pragma once
// Highlighting: the matches recorded for the rows about to be shown, the
// test line assembly asks for each character, redrawing the screen's rows
// when highlighting changes, and clearing the first-unread-line mark of -w
// (which the row reader sets).

#include <cstddef>

#include "base/types.h"
#include "search/convert.h"

// The user switched highlighting off (ESC u); the matches stay recorded.
extern int hilite_hidden;

// Forgets the matches and hidden lines recorded (a new file, a new
// pattern, a changed option).
void hilite_list_clear();
// Records matches and hidden lines in [start, end) before rows are built,
// scanning only what is not recorded yet; end NO_POS reads on, a line
// limit of -1 sets none.
void hilite_precompute(FilePos start, FilePos end, int line_limit);
// Whether [start, end) overlaps a shown match or the unread mark; end may be
// NO_POS. *found (when given) says whether any match overlaps at all.
int range_is_highlighted(FilePos start, FilePos end, int ignore_hidden, int* found);
// Rebuilds and rewrites every text row: with all 0 without highlights
// (unless they are hidden already), with 1 as the settings say.
void hilite_redraw_screen(int all);
// Records the matches of the rows on screen and redraws them.
void hilite_whole_screen();
// ESC u: hides or shows the highlights of the last search.
void hilite_toggle();
// After -g or -i changed at run time.
void hilite_settings_changed();
// Records the matches of one converted line that starts at line_start,
// the first of them [first, first_end) in line; map as convert_map_at's.
void hilite_add_line_matches(FilePos line_start, const char* line, size_t length,
                             const ConvOffset* map, const char* first, const char* first_end);
// Before each command: the unread mark goes, and the rows it covered are
// drawn again.
void unread_mark_clear();

void hilite_init();
