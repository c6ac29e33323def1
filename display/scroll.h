#pragma once
// Scrolling and repainting: moving the screen forward and backward by rows,
// and the flag that asks for a full repaint.

// 0: the screen is current; 1: repaint it whole before the next prompt;
// 2: reopen the current file first (its name now denotes another file).
extern int repaint_pending;

// Carries out a full repaint that the first screen left for later, if any.
void sc_run_deferred();
