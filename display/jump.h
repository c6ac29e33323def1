#pragma once
// Jumps: showing a position on a chosen screen row, by scrolling when it is
// near the screen and by painting a fresh screenful otherwise; lines,
// percentages, the end, and the repaint in place.

#include "base/types.h"

// Shows pos on screen row `row` (1-based from the top, negative from the
// bottom; clamped to the text rows).
void jp_jump_to(FilePos pos, int row);
// Jumps to the start of the file line that holds pos.
void jp_jump_line_start(FilePos pos, int row);
// Jumps to percent (and fraction millionths) of the input, on the
// jump-target row.
void jp_jump_percent(int percent, long fraction);
// Jumps to the start of line n, on the jump-target row.
void jp_jump_line(LineNo n);
// Shows the end of the input with its last row on the last text row.
void jp_jump_end();
// The same, without waiting for more of the input than has arrived (reads
// are held after Ctrl-C).
void jp_jump_end_arrived();
// Paints the screen again with the same top row.
void jp_repaint();
// The screen changed size: the position table takes the new height and
// keeps, as its top, the start of the line shown at the top, from which
// the repaint that follows paints.
void jp_resize();
