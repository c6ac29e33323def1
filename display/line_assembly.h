#pragma once
// Line assembly: bytes in, one screen row of cells with attributes out.

void la_init();
// Whether c ends an ANSI escape sequence; whether it may stand inside one.
int la_is_ansi_end(int c);
int la_is_ansi_mid(int c);
