#pragma once
// A search command that may go on into the other files of the list.

// Searches with *flags (SEARCH_FORWARD or SEARCH_BACKWARD and modifiers)
// for text, or repeats the last pattern when text is null or empty, until
// count matching lines are found; with SEARCH_PAST_EOF the rest is looked
// for in the next (previous) files, with SEARCH_FIRST_FILE the search starts
// in the first (last) file. SEARCH_FIRST_FILE and SEARCH_KEEP_POS are
// cleared in *flags as they are used. 0 found, -1 on an error already
// reported, 1 when not found ("Pattern not found" reported). When the
// search fails after changing files, the file it started in comes back.
int multi_file_search(int* flags, const char* text, int count);
