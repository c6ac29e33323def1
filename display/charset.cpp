// Character sets. Placeholder: ASCII, one byte a character; bytes outside
// the printable range other than backspace, tab, newline, form feed and
// carriage return are binary.
#include "display/charset.h"

int cs_utf8_active = 0;

void cs_startup() {}

int cs_is_binary(long c) {
    if (c >= 127) return 1;
    return c < 32 && c != '\b' && c != '\t' && c != '\n' && c != '\f' && c != '\r';
}

long cs_step(const unsigned char** p, int direction, const unsigned char* limit) {
    if (*p == limit) return 0;
    if (direction > 0) return *(*p)++;
    return *--(*p);
}
