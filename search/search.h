#pragma once
// Searching, highlighting and the filter.

void search_state_reset();
// Forgets the matches recorded for the file being left.
void hilite_list_clear();
