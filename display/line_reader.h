#pragma once
// Reading the input around a position: one screen row forward or backward
// into the line assembly (folded, chopped, squeezed, filtered), whole raw
// lines for search, line numbers and tags, and the first-unread-line mark.

#include <cstddef>
#include <cstdint>

#include "base/types.h"

// Builds the row that starts at pos; the start of the next row, or NO_POS
// (null row) at the end of the input, on a read error or an interrupt.
FilePos lr_forward_row(FilePos pos);
// Builds the row that ends just before pos; its start, or NO_POS (null row)
// at the start of the input, on an error or an interrupt.
FilePos lr_backward_row(FilePos pos);
// The line that starts at pos, without its newline (a CR before it stays),
// NUL-terminated in the row's byte array; the start of the line after it,
// or NO_POS when there is no line at pos. text and length may be null.
FilePos lr_forward_raw(FilePos pos, const char** text, size_t* length);
// As lr_forward_raw, but at most max bytes of the line: when it is longer,
// the position after them, where the line goes on.
FilePos lr_forward_raw_upto(FilePos pos, size_t max, const char** text, size_t* length);
// The line that ends before pos (a newline at pos - 1 is not part of it);
// the start of that line, or NO_POS when there is none.
FilePos lr_backward_raw(FilePos pos, const char** text, size_t* length);
// As lr_backward_raw, but at most the last max bytes of the line: when it
// is longer, the position of the first of them.
FilePos lr_backward_raw_upto(FilePos pos, size_t max, const char** text, size_t* length);
// The first-unread-line mark of --hilite-unread; NO_POS when unset.
extern FilePos unread_mark_start;
extern FilePos unread_mark_end;
// Marks the text of the line at pos (line end excluded) as the first
// unread line of --hilite-unread.
void lr_mark_unread(FilePos pos);
// Whether a row was chopped (so the screen did not show all of the input,
// and --quit-if-one-screen must not quit) since lr_init or the last clear.
int lr_chop_seen();
void lr_clear_chop_seen();

// Bytes the readers have taken from the input since lr_init: the measure of
// their work.
uint64_t lr_bytes_examined();
// Bytes fed to the line assembly since lr_init: the walk over the bytes,
// which the arithmetic over plain runs of long lines spares.
uint64_t lr_bytes_assembled();
// 0 makes every row be found by walking its line (to compare the two).
void lr_set_arithmetic(int on);

void lr_init();
// Forgets the row starts kept for long lines (a new file, a changed input):
// rows are found again by reading their lines.
void lr_forget();
