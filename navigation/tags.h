#pragma once
// Tags: the list of a tag's matches and opening the current one.

#include "base/types.h"

// 1 when start-up begins with a tag (-t, or -T -).
int tags_start_requested();
void tags_lookup(const char* tag);
int tag_open_file();
FilePos tag_locate();
