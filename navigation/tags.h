#pragma once
// Tags: the list of a tag's matches and opening the current one.

#include "base/types.h"

// 1 when start-up begins with a tag (-t, or -T -).
int tags_start_requested();
void tags_lookup(const char* tag);
int tag_open_file();
FilePos tag_locate();
// The number of tags in the list; 0 when no tag list is active.
int tag_total_count();
// The 1-based number of the current tag; 0 when none.
int tag_current_number();
// The file name of the n-th next (previous) tag, which becomes current;
// null when there is none.
const char* tag_step_next(int n);
const char* tag_step_prev(int n);
// Forgets the tag list (new files were examined).
void tags_reset();
