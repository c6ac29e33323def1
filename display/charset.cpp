// Character sets. Interim: ASCII, one byte a character; bytes outside the
// printable range other than backspace, tab, newline, form feed and
// carriage return are binary. The full sets follow.
#include "display/charset.h"

int cs_utf8_active = 0;
CharAttr cs_binary_attr = CA_STANDOUT;

void cs_init() { cs_utf8_active = 0; cs_binary_attr = CA_STANDOUT; }
void cs_startup() {}
int cs_select_named(const char*, int) { return 0; }
void cs_apply_definition(const char*) {}
void cs_take_format(const char*, const char*, int) {}

int cs_is_control(int byte) { return cs_is_binary(byte & 0xff) || byte == '\b' || byte == '\t'; }

int cs_is_binary(long c) {
    if (c >= 127) return 1;
    return c < 32 && c != '\b' && c != '\t' && c != '\n' && c != '\f' && c != '\r';
}

int cs_is_wide(long) { return 0; }
int cs_is_composing(long) { return 0; }
int cs_is_unprintable(long c) { return c >= 0x110000; }
int cs_is_lam_alef(long, long) { return 0; }
int cs_in_ranges(long, const CodeRange*, int) { return 0; }

std::string cs_byte_repr(int byte) { return std::string(1, static_cast<char>(byte)); }
std::string cs_ucs_repr(long c) { return std::string(1, static_cast<char>(c)); }

int u8_length(int) { return 1; }
int u8_valid(const unsigned char*) { return 1; }
long u8_decode(const unsigned char* s) { return s[0]; }
void u8_encode(long c, unsigned char** p) { *(*p)++ = static_cast<unsigned char>(c); }
void u8_encode(long c, char** p) { *(*p)++ = static_cast<char>(c); }

long cs_step(const unsigned char** p, int direction, const unsigned char* limit) {
    if (*p == limit) return 0;
    if (direction > 0) return *(*p)++;
    return *--(*p);
}
