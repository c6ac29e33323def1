#pragma once
// Tags: the list of a tag's matches and opening the current one.

#include "base/types.h"

// 1 when start-up begins with a tag (-t, or -T -).
int tags_start_requested();
void tags_lookup(const char* tag);
int tag_open_file();
FilePos tag_locate();
// The number of tags in the list (0: no tag list is active) and the
// 1-based number of the current one (0 when none).
int tag_total_count();
int tag_current_number();
