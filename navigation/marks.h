#pragma once
// Marks: named positions in files, and the last position left.

struct FileEntry;

void marks_clear();
void mark_set_last();
// Forgets every mark that points at the entry (it is leaving the list).
void marks_forget_entry(FileEntry* entry);
