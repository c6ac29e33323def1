#pragma once
// Character sets: the class of every byte, UTF-8 length, validity, decoding,
// encoding and stepping, the Unicode range tables (wide, composing,
// unprintable) and the printable forms of control and binary characters.

#include <cstdint>
#include <string>

#include "base/types.h"

// Class bits of one byte value.
using CharClass = unsigned char;
constexpr CharClass CC_BINARY = 1;  // counts as binary data
constexpr CharClass CC_CONTROL = 2; // shown by its printable form

// Which of the two representation formats cs_take_format sets.
constexpr int CS_BYTE_FORMAT = 0;
constexpr int CS_UCS_FORMAT = 1;

// One inclusive range of code points; tables of them are sorted and disjoint.
struct CodeRange {
    uint32_t first;
    uint32_t last;
};

// Generated from the Unicode data (text/unicode_tables.cpp).
extern const CodeRange WIDE_RANGES[];
extern const int WIDE_RANGE_COUNT;
extern const CodeRange COMPOSING_RANGES[];
extern const int COMPOSING_RANGE_COUNT;
extern const CodeRange UNPRINTABLE_RANGES[];
extern const int UNPRINTABLE_RANGE_COUNT;

// Set only by selecting "utf-8": bytes from 0x80 up are parts of sequences.
extern int cs_utf8_active;
// The attribute in which representations of binary characters are shown.
extern CharAttr cs_binary_attr;

// The attribute actually shown: binary folded into cs_binary_attr, match
// into standout; CA_ANSI stays.
CharAttr attr_effective(CharAttr a);
int attr_equivalent(CharAttr a, CharAttr b);

// Back to the state before start-up: every byte class 0, no UTF-8, default
// formats and attribute.
void cs_init();
// Chooses the set from JORPCHARSET, JORPCHARDEF and the locale variables
// ("ascii" when none selects one), then the two formats. Ends the program
// with status 1 on an invalid set name or definition.
void cs_startup();
// Selects a built-in set by name or alias (case-sensitive). 1 when
// selected; 0 for a missing or empty name, or an unknown one when quiet
// (an unknown name when not quiet ends the program).
int cs_select_named(const char* name, int quiet);
// Fills the byte classes from a definition ("8bcccbcc18b95.b").
void cs_apply_definition(const char* text);
// Sets the byte (CS_BYTE_FORMAT) or code-point (CS_UCS_FORMAT) format from
// value, or from default_text when value is null or unacceptable; a leading
// "*x" also sets cs_binary_attr.
void cs_take_format(const char* value, const char* default_text, int which);

int cs_is_control(int byte);
// In UTF-8 mode whether the code point is unprintable, else CC_BINARY of
// the byte.
int cs_is_binary(long c);
int cs_is_wide(long c);
int cs_is_composing(long c);
int cs_is_unprintable(long c);
// Whether c is an alef that joins the lam before it into one glyph.
int cs_is_lam_alef(long prev, long c);
// Columns a code point takes: 0 composing or C1, 2 wide, else 1. The
// one width rule of jorp: line assembly and the console's column count
// both use it.
int cs_char_width(long c);
int cs_in_ranges(long c, const CodeRange* table, int count);

// Printable form of a byte: itself, "^X", "ESC" or the byte format.
std::string cs_byte_repr(int byte);
// The printable form of a control byte in outside text, also where the
// character set calls the byte printable (a definition of its own may).
std::string cs_control_repr(int byte);
// Printable form of a code point: its UTF-8 bytes, "^X", "ESC" or the
// code-point format.
std::string cs_ucs_repr(long c);

// Sequence length announced by a lead byte, 1..6 (1 for bytes that lead
// nothing).
int u8_length(int lead);
// Whether the sequence at s is well formed; s must hold u8_length(s[0])
// bytes.
int u8_valid(const unsigned char* s);
long u8_decode(const unsigned char* s);
// Stores c (its low byte outside UTF-8 mode) at *p and advances *p.
void u8_encode(long c, unsigned char** p);
void u8_encode(long c, char** p);

// Moves *p over one character towards direction (+1 forward, -1 backward)
// and returns it; 0 when limit stops it.
long cs_step(const unsigned char** p, int direction, const unsigned char* limit);
