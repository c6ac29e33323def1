#pragma once
// Searching, highlighting and the filter.

#include "base/types.h"

// Bits of the search flags: the direction and the modifiers of a search.
constexpr int SEARCH_FORWARD = 0x1;
constexpr int SEARCH_BACKWARD = 0x2;
constexpr int SEARCH_KEEP_POS = 0x4;
constexpr int SEARCH_NON_MATCHING = 0x100;
constexpr int SEARCH_PAST_EOF = 0x200;
constexpr int SEARCH_FIRST_FILE = 0x400;
constexpr int SEARCH_NO_REGEX = 0x1000;
constexpr int SEARCH_FILTER = 0x2000;

void search_state_reset();
// Searches with flags for text, or repeats the last pattern when text is
// null or empty, count times. 0 found (and shown unless SEARCH_KEEP_POS),
// -1 on an error already reported or an interrupt, else the count still
// missing.
int search_run(int flags, const char* text, int count);
// Installs text as the display filter with flags (SEARCH_NON_MATCHING
// already flipped by the caller); an empty text removes it. 0, or -1 when
// the pattern did not compile (reported).
int filter_install(const char* text, int flags);
// ESC u: hides or shows the highlights of the last search.
void hilite_toggle();
// Before each command: the first-unread-line mark goes.
void unread_mark_clear();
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
// After -g or -i changed: the recorded matches are dropped and found again.
void hilite_settings_changed();
// After -i changed: the remembered pattern follows the new case rule.
void search_case_changed();
