#pragma once
// Tags: the list of a tag's matches, from a ctags file or a GNU GLOBAL
// listing, stepping through it, and finding the current match's line.

#include "base/types.h"

// 1 when start-up begins with a tag (-t, or -T -).
int tags_start_requested();
// Builds the list of the tag's matches (null: every entry of a listing
// read from standard input) and reports why there is none.
void tags_lookup(const char* tag);
// Opens the current match's file: 0, or 1 when there is no match or the
// file does not open.
int tag_open_file();
// The position of the current match's line in the current file; NO_POS
// when it is not found (reported) or the search was interrupted.
FilePos tag_locate();
// The number of tags in the list; 0 when no tag list is active.
int tag_total_count();
// The 1-based number of the current tag; 0 when none.
int tag_current_number();
// The file name of the n-th next (previous) tag, which becomes current;
// null when there is none (the current tag is then the last (first) one).
const char* tag_step_next(int n);
const char* tag_step_prev(int n);
// Forgets the tag list (new files were examined).
void tags_reset();

// How a tag's file is opened (file switching lives above navigation): 0
// on success. Start-up registers it.
using TagOpenHook = int (*)(const char* name);
void tag_set_open_hook(TagOpenHook hook);
