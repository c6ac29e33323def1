#pragma once
// The keyboard (the terminal, /dev/tty) and the signals: raw and normal
// mode, one key at a time with special keys as 224 and a PC scan code,
// Ctrl-C as a pending event, and the terminal given back on Ctrl-Z,
// SIGTERM and SIGHUP.

#include <csignal>

// Ctrl-C was pressed.
constexpr int PENDING_INTERRUPT = 1;
// SIGTERM or SIGHUP arrived (or the terminal went away): jorp ends
// through the same clean-up as q, from the main loop.
constexpr int PENDING_TERMINATE = 2;
// What long operations test to stop early.
constexpr int PENDING_ABORT_MASK = 3;
// jorp was continued after a stop and has taken the terminal again: the
// screen must be painted whole. Not in the abort mask.
constexpr int PENDING_REPAINT = 4;

extern volatile sig_atomic_t pending_events;
// Ctrl-C presses so far: a reader can tell that one came since it looked,
// even after the event was handled.
extern volatile sig_atomic_t interrupt_count;
extern int keyboard_fd;
extern int std_input_fd;
extern int erase_key;
extern int erase_key2;
extern int kill_line_key;

// Moves standard input to std_input_fd and opens the terminal as
// descriptor 0, the keyboard.
void kbd_open();
// Next key byte 0..255 (special keys as 224 and a scan code), or
// READ_INTERRUPTED.
int kbd_read_key();
// Whether the key kbd_read_key returned last is the 224 that leads a
// special key (the scan code comes next), as opposed to a byte 0xE0 typed
// as part of a UTF-8 character.
int kbd_key_is_special();
void kbd_raw_mode(int on);
void signals_install(int on);
void process_events();
// Between reads of file data, at most once a second: when the terminal has
// gone away (its other side closed while SIGHUP is ignored), jorp ends as
// on SIGHUP rather than read on with nobody attached.
void kbd_notice_hangup();

void kbd_init();
