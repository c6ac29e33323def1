// Tags. Placeholder: no tag is ever requested or found.
#include "navigation/tags.h"

int tags_start_requested() {
    return 0;
}
void tags_lookup(const char*) {}
int tag_open_file() {
    return 1;
}
FilePos tag_locate() {
    return NO_POS;
}
int tag_total_count() {
    return 0;
}
int tag_current_number() {
    return 0;
}
const char* tag_step_next(int) {
    return nullptr;
}
const char* tag_step_prev(int) {
    return nullptr;
}
void tags_reset() {}
