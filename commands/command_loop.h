#pragma once
// The command loop: the only main loop of the interactive pager, and the
// queue of pushed-back keys that every key passes through.

void command_loop();
// Makes the screen current before a prompt: the first screen of a file
// (from initial_anchor, else the start) when nothing is shown yet, or a
// full repaint when repaint_pending asks for one.
void prepare_display();
// The 224 that leads a special key, as next_key returns it and
// push_back_key takes it back: a byte 0xE0 typed as part of a character
// is 224 itself.
constexpr int KEY_SPECIAL_LEAD = 0x100 | 224;

// The next key: a pushed-back key first, else one from the keyboard. A
// byte 0..255, KEY_SPECIAL_LEAD (the scan code follows) or
// READ_INTERRUPTED.
int next_key();
// Keys are read again newest first; key is a byte or KEY_SPECIAL_LEAD.
void push_back_key(int key);
void push_back_keys(const char* text);
// Whether a pushed-back key waits to be read.
int push_back_pending();
// No key pushed back, no horizontal shift.
void command_loop_init();

// Columns the display is shifted to the left (the horizontal scroll); rows
// are chopped while it is above 0.
extern int horiz_shift;
