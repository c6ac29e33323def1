#pragma once
// Terminal modes of the keyboard descriptor: the settings found when jorp
// took the terminal, and the raw mode it pages in. Save once, then switch
// between the two; both switches are async-signal-safe.

#include <termios.h>

// Remembers the settings of fd as the ones to give back. 0 done, 1 when fd
// is not a terminal (the switches then do nothing).
int tmode_save(int fd);
// Raw mode: no ICANON, ECHO, ICRNL or IXON; ISIG kept so that Ctrl-C and
// Ctrl-Z still raise signals; one byte at a time. 0 done, 1 failed.
int tmode_raw(int fd);
// Back to the saved settings. 0 done, 1 failed.
int tmode_restore(int fd);
// The saved erase (VERASE) and kill (VKILL) characters; -1 when there is
// none (nothing saved, or the character disabled).
int tmode_erase_char();
int tmode_kill_char();
// The raw settings made from saved ones; pure, for tests.
struct termios tmode_raw_from(const struct termios& saved);

void tmode_init();
