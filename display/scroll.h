#pragma once
// Scrolling and repainting: moving the screen forward and backward by rows,
// the ends of the input (bell, quit at end, follow mode), the
// "...skipping..." line and the tilde rows after the end.

#include "base/types.h"

// The first screen met the end of the input and left its tilde rows
// undrawn; the next display paints them (sc_run_deferred).
extern int deferred_repaint;
// sc_forw drew a row: the cursor is already on the bottom row. The command
// loop reads and clears it.
extern int rows_written;

// Shows n rows starting with the row at pos. force goes on past the end
// with empty rows; only_last repaints instead when n is a screenful or
// more; nblank empty rows come first, and the input then starts at 0.
void sc_forw(int n, FilePos pos, int force, int only_last, int nblank);
// Shows n rows ending just before pos, each inserted at the top.
void sc_back(int n, FilePos pos, int force, int only_last);
// The commands: n rows after the bottom of the screen, or before its top.
void sc_forward(int n, int force, int only_last);
void sc_backward(int n, int force, int only_last);
// How many rows a backward move may scroll before it repaints instead.
int sc_back_limit();
// Whether the end of the input is on the screen (never while following).
int sc_end_shown();
// Whether the whole input is on the screen.
int sc_all_shown();
// Carries out a full repaint that the first screen left for later, if any.
void sc_run_deferred();

// Rows a window command moves by default: -z when above 0, else the screen
// height plus -z (the default -1 gives one row fewer than the screen).
int sc_window_lines();

using ScHook = void (*)();
// What moving forward does at the end of the input when -e quits there:
// the next file, else the end of jorp.
void sc_set_end_hook(ScHook hook);

void sc_init();
