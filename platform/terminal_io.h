#pragma once
// The terminal as a screen: its size, whole writes, and the few ECMA-48 /
// xterm sequences jorp uses (cursor position, erase, insert line, colours,
// reverse video). Builders write into a caller's buffer and never
// allocate, so a signal handler can use them.

#include <cstddef>

// Colour number of the terminal's own default colour (SGR 39 / 49).
constexpr int TIO_DEFAULT_COLOR = -1;
// Room any sequence built here needs.
constexpr size_t TIO_SEQ_MAX = 32;

constexpr char TIO_CLEAR_EOL[] = "\033[K";
constexpr char TIO_CLEAR_SCREEN[] = "\033[H\033[2J";
constexpr char TIO_HOME[] = "\033[H";
constexpr char TIO_INSERT_LINE[] = "\033[L";
constexpr char TIO_REVERSE_ON[] = "\033[?5h";
constexpr char TIO_REVERSE_OFF[] = "\033[?5l";
// Cancels a sequence the terminal may be in the middle of, resets colours
// and reverse video, and leaves the cursor at the start of the bottom row,
// cleared: the terminal as a shell expects it back.
constexpr char TIO_GIVE_BACK[] = "\030\033[0m\033[?5l\033[999;1H\033[K";

// Rows and columns from TIOCGWINSZ on fd; 0 for what the terminal does not
// report.
void tio_size(int fd, int* rows, int* cols);
// Writes every byte (short writes continued, EINTR retried); the number
// written. Async-signal-safe.
long tio_write_all(int fd, const char* bytes, size_t count);
// CUP to a 0-based row and column; the length written into buf.
size_t tio_cursor_to(char* buf, int row, int col);
// SGR for a colour pair: console colour numbers 0..15 (PC order, taken
// modulo 16) or TIO_DEFAULT_COLOR; other attributes are reset.
size_t tio_colors(char* buf, int fg, int bg);
