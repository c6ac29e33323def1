#pragma once
// The command loop: the only main loop of the interactive pager, and the
// queue of pushed-back keys that every key passes through.

void command_loop();
// Makes the screen current before a prompt: the first screen of a file
// (from initial_anchor, else the start) when nothing is shown yet, or a
// full repaint when repaint_pending asks for one.
void prepare_display();
void push_back_key(int key);
void push_back_keys(const char* text);

// Columns the display is shifted to the left (the horizontal scroll); rows
// are chopped while it is above 0.
extern int horiz_shift;
