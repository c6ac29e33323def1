#pragma once
// A search command in the current file: the pattern installed or repeated,
// the start chosen from the screen and -a, the count-th matching line
// found and shown.

// The newest entry of the search history, or null: the command layer
// registers it, so that a repeat after the pattern was forgotten (a change
// of -i) can compile it again.
using SearchHistoryNewest = const char* (*)();
void search_set_history_hook(SearchHistoryNewest newest);

// Searches with flags (SEARCH_FORWARD or SEARCH_BACKWARD and modifiers) for
// text, or repeats the last pattern when text is null or empty, count
// times. 0 found (and shown unless SEARCH_KEEP_POS), -1 on an error
// already reported or an interrupt, else the count still missing.
int search_run(int flags, const char* text, int count);
