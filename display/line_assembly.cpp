// Line assembly. Interim: the ANSI sequence character sets at their
// defaults, and an empty row; the full assembly follows.
#include "display/line_assembly.h"

#include <cstring>
#include <vector>

static std::vector<unsigned char> la_chars_buf(1024);

CharAttr attr_effective(CharAttr a) { return a & ~(CA_BINARY | CA_MATCH); }
int attr_equivalent(CharAttr a, CharAttr b) { return attr_effective(a) == attr_effective(b); }

void la_init() {}

int la_is_ansi_end(int c) { return c == 'm'; }

int la_is_ansi_mid(int c) { return c != 0 && std::strchr("0123456789;[?!\"'#%()*+ ", c) != nullptr; }

void la_begin_line() {}
void la_put_margin(FilePos) {}
int la_append_byte(int, FilePos) { return 0; }
int la_flush_pending() { return 0; }
void la_shift_all() {}
void la_finish_line(int, int) {}
void la_mark_status(int) {}
void la_mark_no_line() {}
void la_clear_shift() {}
LaCell la_cell_at(size_t) { return {0, 0}; }
int la_char_width(long, CharAttr, long) { return 1; }

unsigned char* la_chars() { return la_chars_buf.data(); }
size_t la_capacity() { return la_chars_buf.size(); }
int la_grow() {
    la_chars_buf.resize(la_chars_buf.size() * 2);
    return 0;
}
