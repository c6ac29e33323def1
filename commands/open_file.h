#pragma once
// Making a file list entry the current input: closing the one being left,
// the preprocessor, the binary-file question, recovery after a failed open,
// and the copy to standard output when it is not a terminal.

#include <cstddef>
#include <string>

struct FileEntry;

// Set each time a file is opened; the first prompt for it reads and clears it.
extern int just_opened;

// 0 on success, 1 on failure (already reported; the entry is removed and
// jorp is back on a file that opens, or has ended).
int open_entry(FileEntry* entry);
int open_by_name(const char* name);
int open_next_file(int n);
int open_prev_file(int n);
int open_first_file();
int open_last_file();
int open_file_at_index(int i);
int open_standard_input();
int open_name_list(const char* text);
void reopen_current();
// Whether the current file was read through the input preprocessor.
int open_viewed_via_preprocessor();
void recover_after_failure(FileEntry* entry);
void close_current();
FileEntry* hold_current();
void release_entry(FileEntry* entry);
// Copies the rest of the current input to standard output. 0 on success,
// 1 when writing failed (already reported).
int copy_to_output();

void open_init();
