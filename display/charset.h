#pragma once
// Character sets: the class of every byte, UTF-8 decoding and stepping, and
// the printable forms of control and binary characters.

extern int cs_utf8_active;

void cs_startup();
// Whether the character (a code point in UTF-8 mode, else a byte) is binary.
int cs_is_binary(long c);
// Moves *p over one character towards direction (+1 forward, -1 backward)
// and returns it; 0 when limit stops it.
long cs_step(const unsigned char** p, int direction, const unsigned char* limit);
