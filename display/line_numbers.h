#pragma once
// Line numbers: never stored with the input, counted on demand from the
// nearest known (line, position) point, which a small cache keeps spread
// over the file.

#include <cstddef>
#include <vector>

#include "base/types.h"

// Points the cache holds besides the fixed start point (line 1 at 0).
constexpr int LN_CACHE_SIZE = 200;

// One known point: the line that starts at pos.
struct LnPoint {
    LineNo line;
    FilePos pos;
};

// Forgets every point but the start; the cache belongs to the current input.
void ln_cache_reset();
void ln_cache_add(LineNo line, FilePos pos);
// The row readers found that the line holding pos starts at line_start:
// a position up to pos then has that line's number, without counting the
// bytes between (a line of a gigabyte is not counted through).
void ln_note_line(FilePos line_start, FilePos pos);
// The points held, in position order, the start point first.
std::vector<LnPoint> ln_cache_points();

// The number of the line that holds pos; 0 when line numbers are off, pos
// is NO_POS, or counting failed or was interrupted (which turns them off).
LineNo ln_find(FilePos pos);
// The start of that line; 0 for lines below 2, NO_POS when it cannot be
// reached. Works whatever the line-number setting.
FilePos ln_find_pos(LineNo line);
// The line number of a screen row (a position-table selector or index).
LineNo ln_of_row(int row);
// Newlines among n bytes, sixteen at a time: the count behind every line
// number, and behind the lines a search skips.
LineNo ln_count_newlines(const unsigned char* bytes, size_t n);
// After an interrupt: line numbers off for the rest of the run, with a
// message; a -N screen is repainted without its number column.
void ln_turn_off();

void ln_init();
