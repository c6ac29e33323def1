#pragma once
// Marks: positions kept under a letter, in any file of the list, and the
// last position left by a jump or a file switch (the mark "'").

#include "base/types.h"

struct FileEntry;

// One mark: its file and the screen row its position was shown on. A
// pos of NO_POS means not set.
struct Mark {
    FileEntry* entry;
    ScreenAnchor anchor;
};

void marks_clear();
// The mark of a letter ('a'..'z', 'A'..'Z'); for anything else "Invalid
// mark letter" and null.
Mark* mark_slot(int c);
// The mark that c names: a letter's (when set), "'" (set or not), or the
// places "^" (start), "$" (end) and "." (the screen's top), worked out now.
// Null after reporting why not. Valid until the next look-up.
const Mark* mark_lookup(int c);
// 1 when c names no usable mark (reported), else 0.
int mark_is_bad(int c);
// Keeps the current file and screen position under letter c.
void mark_set(int c);
// Keeps the position being left in "'"; not for the help text, nor before
// anything is shown.
void mark_set_last();
// Goes to the mark c names, in its own file, on the row it was shown on.
// "''" before any jump goes to the start of the current file.
void mark_goto(int c);
// The position of mark c when it is in the current file, else NO_POS
// (reported).
FilePos mark_position(int c);
// Forgets every mark that points at the entry (it is leaving the list).
void marks_forget_entry(FileEntry* entry);

// How mark_goto makes another entry current (the file switch lives above
// marks); 0 on success. Start-up registers it.
using MarkOpenHook = int (*)(FileEntry* entry);
void mark_set_open_hook(MarkOpenHook hook);
