#pragma once
// Scanning raw lines forward or backward for matches of the search
// pattern: counting them, or recording them all (and the lines the filter
// hides) for the display.

#include <cstddef>

#include "base/types.h"

// Scans from start towards end (NO_POS: the end of the input) for the
// count-th matching line, or with SEARCH_COLLECT_ALL records every match.
// line_limit lines at most (negative: no limit). 0 when found (*found_line
// its start), -1 when interrupted, else the count still missing; *reached
// is where the scan stopped. Either output may be null.
int search_scan_lines(FilePos start, FilePos end, int flags, int count, int line_limit,
                      FilePos* found_line, FilePos* reached);
// Where the first match of the line last found starts; NO_POS when it has
// none (a search for lines that do not match).
FilePos search_found_match();
// Lines longer than window bytes are tested a window at a time, each
// overlapping the one before by overlap bytes (less than the window): a
// match longer than that across a window's edge is not found. The window
// bounds the memory a line takes, however long it is.
void search_scan_set_window(size_t window, size_t overlap);
// With 0, every stretch of a line is converted before it is matched, even
// one that the conversion would only copy: the path that matching bytes
// in place must agree with.
void search_scan_set_in_place(int allowed);
// Back to the window, overlap and matching in place of a fresh start, with
// no line found.
void search_scan_init();
