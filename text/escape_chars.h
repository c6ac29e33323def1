#pragma once
// Which characters end an ANSI escape sequence and which may stand inside
// one (JORPANSIENDCHARS, JORPANSIMIDCHARS): line assembly, the colour
// interpreter of the output and the printable form of names all ask here.

// Reads the two variables; the defaults hold until then.
void esc_init();
// Whether c ends an ANSI escape sequence; whether it may stand inside one.
int esc_is_end(int c);
int esc_is_mid(int c);
