#pragma once
// Line assembly: bytes in, one screen row of cells with attributes out.
// There is one row under assembly at a time; the line readers feed it and
// the output reads it back cell by cell.

#include <cstddef>
#include <string>

#include "base/types.h"

// One cell of the finished row: the byte to send and its attribute.
struct LaCell {
    unsigned char ch;
    CharAttr attr;
};

// Columns the display is shifted to the left (the horizontal scroll), set
// by the commands; rows are chopped while it is above 0.
extern int horiz_shift;

// Resets the row state.
void la_init();

// What assembly holds between bytes besides the cells: the overstrike in
// progress, a UTF-8 sequence and a CR held back, the columns shifted away.
struct LaState {
    int ov_state = 0;
    CharAttr ov_attr = 0;
    long ov_char = 0;
    unsigned char seq[6] = {};
    int seq_need = 0;
    int seq_have = 0;
    CharAttr seq_marks[6] = {}; // CA_MATCH of each held byte
    int cr_pending = 0;
    CharAttr cr_mark = 0;
    long shifted = 0;
};

// What a row inherits from the rows before it in the same file line: the
// escape sequences kept (and one still open), held UTF-8 and CR bytes,
// overstrike state and the columns shifted away. Taken where a row folds,
// it lets the next row start there without reading the line from its start.
struct LaCarry {
    std::string cells;                 // bytes after the margin
    std::basic_string<CharAttr> attrs; // their attributes
    unsigned char past[6] = {};        // bytes of a removed character past the end
    CharAttr past_attr = 0;
    long columns = 0; // what the cells take
    long margin = 0;  // the margin it was taken beside
    LaState state;
    size_t esc_start = SIZE_MAX; // in cells; SIZE_MAX when closed
    size_t kept_end = 0;         // in cells
};

void la_begin_line();
// The state of the row as it stands, for the row that continues it.
LaCarry la_save_carry();
// The carry the next row would start with if this one folded now; the row
// stays as it is.
LaCarry la_carry_past_row();
// After la_begin_line and la_put_margin: continues the line as the carry
// left it. 1 (row unchanged) when the margin is not the one it was taken
// beside.
int la_begin_row_from(const LaCarry& carry);
// Whether the row holds nothing but the margin and escape sequences kept,
// with nothing held back or open: plain bytes then fill it one column
// each, and leave it as they found it once shifted away.
int la_row_quiet();
// On a quiet row: as if rows of plain bytes taking columns in all had been
// fed and shifted away (the tab stops count from the line's start).
void la_pass_plain(long columns);
// Status column (marked: in the match colour) and, with -N, the line
// number (0: unknown, shown as blanks).
void la_put_margin(LineNo number, int marked);
// Appends byte b; mark is CA_MATCH when the byte lies in a highlighted
// match (the row reader asks search), else 0. 0 when the byte was taken
// (possibly held back); n > 0 when the row is full and the last n bytes fed
// (this one included) must be fed again for the next row.
int la_append_byte(int b, CharAttr mark);
// How many plain bytes (display/plain_run.h) the row takes now at one
// column each with nothing else to do: the room left when nothing is held
// back, open or still to be shifted away; 0 otherwise, and under -r.
long la_plain_room();
// Puts count plain bytes, at most la_plain_room(), into the row, as feeding
// them one by one outside any match would: a stretch at a time. The number
// put: count, or 0 when the arrays cannot grow.
size_t la_put_plain(const unsigned char* bytes, size_t count);
// Shows a pending UTF-8 sequence now; the number of its bytes that did not
// fit.
int la_flush_pending();
// Empties the row's content, keeping the margin and the escape sequences
// that still matter: SGR sequences before a reset, or repeated later, are
// dropped, so that a long coloured line does not make its rows grow.
void la_shift_all();
void la_finish_line(int end_of_line, int forward);
// Puts c in the status column, in CA_MATCH.
void la_mark_status(int c);
// Makes the row the placeholder for "no line" (a tilde or nothing).
void la_mark_no_line();
// Forgets the columns of the current file line already shifted away; a new
// screenful starts without leftover shift.
void la_clear_shift();
// Screen columns the row takes so far, margin included.
long la_used_columns();
// Cell i of the finished row; byte 0 ends the row.
LaCell la_cell_at(size_t index);
// Columns that c takes: -1 for a backspace, 0, 1 or 2.
int la_char_width(long c, CharAttr attr);

// The raw line readers borrow the row's byte array as their buffer (this
// destroys the row). la_grow doubles it, keeping its contents: 0 done,
// 1 out of memory or at LA_MAX_CAPACITY.
// A line longer than this is read in pieces of this size: a file that is
// one line of gigabytes (a disk image, the hole of a sparse file) would
// otherwise be held whole, and twice, in memory.
constexpr size_t LA_MAX_CAPACITY = size_t{16} << 20;
unsigned char* la_chars();
// The attributes of the row's cells, beside la_chars.
const CharAttr* la_row_attrs();
size_t la_capacity();
int la_grow();
