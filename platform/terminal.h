#pragma once
// The terminal as jorp drives it: the modes of the keyboard descriptor (the
// settings found when jorp took it, and the raw mode it pages in), the
// screen's size, whole writes, and the few ECMA-48 / xterm sequences jorp
// uses. Everything here is async-signal-safe except term_save_modes, so
// the signal handlers can give the terminal back.

#include <termios.h>

#include <cstddef>

// Modes.

// Remembers the settings of fd as the ones to give back. 0 done, 1 when fd
// is not a terminal (the switches then do nothing).
int term_save_modes(int fd);
// Raw mode: no ICANON, ECHO, ICRNL or IXON; ISIG kept so that Ctrl-C and
// Ctrl-Z still raise signals; one byte at a time. 0 done, 1 failed.
int term_raw_mode(int fd);
// Back to the saved settings. 0 done, 1 failed.
int term_restore_modes(int fd);
// The saved erase (VERASE) and kill (VKILL) characters; -1 when there is
// none (nothing saved, or the character disabled).
int term_erase_char();
int term_kill_char();
// The raw settings made from saved ones; pure, for tests.
struct termios term_raw_from(const struct termios& saved);

// Screen.

// A colour: the terminal's own default (SGR 39 / 49), a console colour
// 0..15 (PC order), one of the terminal's 256 (TERM_COLOR_256 | n) or a
// 24-bit one (TERM_COLOR_RGB | 0xRRGGBB).
constexpr int TERM_DEFAULT_COLOR = -1;
constexpr int TERM_COLOR_256 = 0x1000000;
constexpr int TERM_COLOR_RGB = 0x2000000;
// The modes of an SGR state, one bit each.
constexpr unsigned TERM_BOLD = 0x01;
constexpr unsigned TERM_DIM = 0x02;
constexpr unsigned TERM_ITALIC = 0x04;
constexpr unsigned TERM_UNDERLINE = 0x08;
constexpr unsigned TERM_BLINK = 0x10;
constexpr unsigned TERM_REVERSE = 0x20;
constexpr unsigned TERM_INVISIBLE = 0x40;
constexpr unsigned TERM_STRIKE = 0x80;
// What the terminal draws text in: its modes and two colours.
struct TermSgr {
    unsigned modes = 0;
    int fg = TERM_DEFAULT_COLOR;
    int bg = TERM_DEFAULT_COLOR;
    bool operator==(const TermSgr&) const = default;
};
// Room any sequence built here needs.
constexpr size_t TERM_SEQ_MAX = 64;

constexpr char TERM_CLEAR_EOL[] = "\033[K";
constexpr char TERM_CLEAR_SCREEN[] = "\033[H\033[2J";
constexpr char TERM_HOME[] = "\033[H";
constexpr char TERM_INSERT_LINE[] = "\033[L";
constexpr char TERM_REVERSE_ON[] = "\033[?5h";
constexpr char TERM_REVERSE_OFF[] = "\033[?5l";
// Cancels a sequence the terminal may be in the middle of, resets colours
// and reverse video, and leaves the cursor at the start of the bottom row,
// cleared: the terminal as a shell expects it back.
constexpr char TERM_GIVE_BACK[] = "\030\033[0m\033[?5l\033[999;1H\033[K";

// Rows and columns from TIOCGWINSZ on fd; 0 for what the terminal does not
// report.
void term_size(int fd, int* rows, int* cols);
// The PC colour number (0..7) of ANSI colour 0..7.
int term_pc_of_ansi(int ansi);
// Writes every byte (short writes continued, EINTR retried); the number
// written. Async-signal-safe.
long term_write_all(int fd, const char* bytes, size_t count);
// CUP to a 0-based row and column; the length written into buf.
size_t term_cursor_to(char* buf, int row, int col);
// The one SGR sequence that puts the terminal in exactly this state (it
// starts by resetting everything); console colours are taken modulo 16.
size_t term_sgr(char* buf, const TermSgr& sgr);

void term_init();
