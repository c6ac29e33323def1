#pragma once
// The command loop: the only main loop of the interactive pager, and the
// queue of pushed-back keys that every key passes through.

void command_loop();
void push_back_key(int key);
void push_back_keys(const char* text);

// Columns the display is shifted to the left (the horizontal scroll); rows
// are chopped while it is above 0.
extern int horiz_shift;
