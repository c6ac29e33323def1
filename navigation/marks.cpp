// Marks. Placeholder: no mark is ever set, and going to one does nothing.
#include "navigation/marks.h"

void marks_clear() {}
void mark_set_last() {}
void marks_forget_entry(FileEntry*) {}
void mark_set(int) {}
void mark_goto(int) {}
int mark_is_bad(int) {
    return 0;
}
