// Marks. Placeholder: no mark is ever set.
#include "navigation/marks.h"

void marks_clear() {}
void mark_set_last() {}
void marks_forget_entry(FileEntry*) {}
