#pragma once
// The keyboard (the terminal, /dev/tty) and the interrupt signal: raw and
// normal mode, one key at a time, Ctrl-C as a pending event.

#include <csignal>

constexpr int PENDING_INTERRUPT = 1;
constexpr int PENDING_ABORT_MASK = 3;

extern volatile sig_atomic_t pending_events;
extern int keyboard_fd;
extern int std_input_fd;
extern int erase_key;
extern int erase_key2;
extern int kill_line_key;

void kbd_open();
// Next key byte 0..255 (special keys as 224 and a scan code), or
// READ_INTERRUPTED.
int kbd_read_key();
void kbd_raw_mode(int on);
void signals_install(int on);
void process_events();

void kbd_init();
