#pragma once
// The screen position table: for every text row, the input position at
// which the row starts, and after them the start of the row that a forward
// scroll would show next.

#include "base/types.h"

// Selectors for pt_get; any other value is an entry index.
constexpr int ROW_TOP = 0;
constexpr int ROW_BOTTOM = -1;       // the last text row
constexpr int ROW_AFTER_BOTTOM = -2; // the row a forward scroll shows next
constexpr int ROW_MIDDLE = -3;

// Position of a selected row or of entry i; NO_POS for a row that shows no
// line, an unknown position or an index outside the table.
FilePos pt_get(int selector);
// The table moves up one entry (the top one is lost); pos becomes the last.
void pt_push_bottom(FilePos pos);
// The table moves down one entry (the last one is lost); pos becomes the top.
void pt_push_top(FilePos pos);
void pt_clear();
// Index r of the text row that shows pos (entry r <= pos < entry r + 1);
// -1 when pos is before the top row or not on a text row.
int pt_row_of(FilePos pos);
// Whether no entry holds a position: nothing has been displayed yet.
int pt_all_empty();
// Whether no entry of first..last holds a position (also when first > last).
int pt_rows_empty(int first, int last);
// The topmost screen row whose position is known, with its 1-based row;
// pos NO_POS when there is none.
void pt_anchor(ScreenAnchor* anchor);
// Sizes the table to screen_height entries, all NO_POS.
void pt_resize();
// Entry index of a 1-based screen row (negative counts from the bottom),
// clamped to the text rows.
int pt_row_index(int row);

// Back to no table at all.
void pt_init();
