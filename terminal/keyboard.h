#pragma once
// The keyboard (the terminal, /dev/tty) and the signals: raw and normal
// mode, one key at a time with special keys as 224 and a PC scan code,
// Ctrl-C as a pending event, and the terminal given back on Ctrl-Z,
// SIGTERM and SIGHUP.

#include "base/events.h"

// The byte that leads a special key; its PC scan code (SCAN_UP, ...) comes
// next.
constexpr int KBD_SPECIAL_LEAD = 224;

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
// kbd_read_key, with the 224 of a special key given as KEY_SPECIAL_LEAD.
int kbd_read_marked_key();
void kbd_raw_mode(int on);
void signals_install(int on);
// Consumes the pending events: a continue or a new terminal size asks for
// a repaint (the size measured again first), Ctrl-C ends jorp with -K.
void process_events();
using KbdHook = void (*)();
// What the layers above do when the terminal changed size, after the
// console has measured it (the display keeps its top line). Start-up
// registers it.
void kbd_set_resize_hook(KbdHook hook);
// Between reads of file data, at most once a second: when the terminal has
// gone away (its other side closed while SIGHUP is ignored), jorp ends as
// on SIGHUP rather than read on with nobody attached.
void kbd_notice_hangup();
// The terminal was another program's for a while and may have changed
// size unseen: the next process_events measures it as after a resize.
void kbd_size_unknown();

// The 224 that leads a special key as next_key gives it and push_back_key
// takes it back, so that the mark survives a push-back; a byte 0xE0 typed
// as part of a character is 224 itself.
constexpr int KEY_SPECIAL_LEAD = 0x100 | 224;

// Keys pushed back are read before the keyboard, newest first: binding
// strings, start-up commands and the key that dismissed a message run this
// way. Every key that jorp interprets comes through next_key. A key is a
// byte or KEY_SPECIAL_LEAD.
void push_back_key(int key);
void push_back_keys(const char* text);
int pushed_back_count();
// A pushed-back key, else kbd_read_key with a special key's 224 as
// KEY_SPECIAL_LEAD.
int next_key();

void kbd_init();
