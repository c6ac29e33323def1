#pragma once
// Turns the bytes a terminal sends into the keys of the PC keyboard that
// jorp's key tables speak: special keys become a scan code, the erase and
// kill characters become 8 and 21, and escape sequences that are no key
// are swallowed whole.

#include <cstddef>

// A decoded key is a byte 0..255, or KDEC_SPECIAL plus the PC scan code of
// a special key (an arrow, Home, F1, ...).
constexpr int KDEC_SPECIAL = 0x100;
// kdec_next: no byte is waiting.
constexpr int KDEC_EMPTY = -1;
// kdec_next: the waiting bytes begin a sequence that is not complete yet;
// feed more bytes, or call kdec_expire when none come in time.
constexpr int KDEC_PARTIAL = -2;

// PC scan codes of the special keys.
constexpr int SCAN_UP = 72, SCAN_DOWN = 80, SCAN_LEFT = 75, SCAN_RIGHT = 77;
constexpr int SCAN_HOME = 71, SCAN_END = 79, SCAN_PAGE_UP = 73, SCAN_PAGE_DOWN = 81;
constexpr int SCAN_INSERT = 82, SCAN_DELETE = 83, SCAN_CTRL_LEFT = 115, SCAN_CTRL_RIGHT = 116;
constexpr int SCAN_CTRL_DELETE = 147, SCAN_F1 = 59, SCAN_SHIFT_TAB = 15;

// The terminal's erase and kill characters (-1: none).
void kdec_set_chars(int erase, int kill);
void kdec_feed(const unsigned char* bytes, size_t count);
// The next key, KDEC_EMPTY or KDEC_PARTIAL.
int kdec_next();
// The unfinished sequence timed out: its bytes are delivered as the keys
// they are.
void kdec_expire();
// Forgets every waiting byte.
void kdec_discard();

void kdec_init();
