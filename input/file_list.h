#pragma once
// The ordered list of input files: names as stored (shell-quoted), where the
// user was in each, and the buffered-input state that outlives a switch.

#include "base/types.h"

struct InputState;

struct FileEntry {
    FileEntry* next = nullptr;
    FileEntry* prev = nullptr;
    char* name = nullptr;
    InputState* state = nullptr;
    int index = 0;
    int hold_count = 0;
    int opened = 0;
    ScreenAnchor anchor;
};

// The reserved name of the built-in help text.
extern const char* const HELP_FILE_NAME;

extern FileEntry* cur_entry;
extern FileEntry* prev_entry;

FileEntry* filelist_insert(const char* name, FileEntry* after);
FileEntry* filelist_next(FileEntry* entry);
FileEntry* filelist_prev(FileEntry* entry);
FileEntry* filelist_neighbour(FileEntry* entry);
void filelist_remove(FileEntry* entry);
int filelist_count();
const char* filelist_name(FileEntry* entry);
int filelist_index(FileEntry* entry);
void filelist_set_anchor(FileEntry* entry, ScreenAnchor anchor);
ScreenAnchor filelist_get_anchor(FileEntry* entry);
void filelist_set_opened(FileEntry* entry);
int filelist_was_opened(FileEntry* entry);
void filelist_hold(FileEntry* entry, int delta);
int filelist_hold_count(FileEntry* entry);
InputState* filelist_get_state(FileEntry* entry);
void filelist_set_state(FileEntry* entry, InputState* state);

using FilelistHook = void (*)(FileEntry* entry);
// Runs before an entry leaves the list (marks forget it).
void filelist_set_removal_hook(FilelistHook hook);

void filelist_init();
