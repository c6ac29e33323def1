#pragma once
// Marks: named positions in files, and the last position left.

struct FileEntry;

void marks_clear();
// Sets mark c (a letter) at the top of the screen; any other character is
// reported as an invalid mark.
void mark_set(int c);
// Shows the position of mark c, in its file.
void mark_goto(int c);
// 1 (reported) when c names no usable mark.
int mark_is_bad(int c);
void mark_set_last();
// Forgets every mark that points at the entry (it is leaving the list).
void marks_forget_entry(FileEntry* entry);
