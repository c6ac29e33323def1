#pragma once
// The only code that knows the screen: size, colour pairs, cursor moves,
// clearing, attributes, writing and the bells. The screen is the terminal
// on standard output, driven with ECMA-48 / xterm sequences.

#include <cstddef>

#include "base/types.h"
#include "platform/terminal.h"

extern int screen_height;
extern int screen_width;

// Console colour numbers 0..15 in PC order (0 black, 1 blue, 2 green,
// 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, 8..15 bright), or
// CON_DEFAULT_COLOR: the terminal's own default colour, never forced.
constexpr int CON_DEFAULT_COLOR = TERM_DEFAULT_COLOR;

struct ColorPair {
    int fg;
    int bg;
};
constexpr bool operator==(const ColorPair& a, const ColorPair& b) {
    return a.fg == b.fg && a.bg == b.bg;
}

// The pair of each display attribute; -D writes the first five. An
// attribute whose pair is CON_OWN_MODE (no -D) is shown as the terminal's
// own mode (bold, underline, blink, reverse video) over the text's colours.
constexpr ColorPair CON_OWN_MODE = {CON_DEFAULT_COLOR, CON_DEFAULT_COLOR};
extern ColorPair color_normal;
extern ColorPair color_bold;
extern ColorPair color_underline;
extern ColorPair color_blink;
extern ColorPair color_standout;
extern ColorPair color_at_start;

// Rows and columns from the terminal; LINES / COLUMNS when it reports 0;
// at least 2 x 10.
void con_size();
void con_setup();
void con_open();
// on_cursor_row: the shell goes on in the cursor's row (below a short
// screen) rather than the bottom one.
void con_close(int on_cursor_row = 0);

void con_home();
void con_lower_left();
void con_line_start();
// Column 1 of row n + 1 (n counts from 0).
void con_goto_row(int n);
void con_backspace();
void con_clear();
void con_clear_eol();
// Rows 1 to screen_height - 1 move down one row; the cursor goes to the
// cleared top row.
void con_insert_top();
void con_clear_bottom();

void con_attr_on(CharAttr a);
void con_attr_off();
void con_attr_switch(CharAttr a);
// The state the text itself asks for (-R), under jorp's attribute in
// effect; without flushing (the colour interpreter of the output calls it
// in the middle of a flush).
void con_set_text_sgr(const TermSgr& sgr);
// The attribute whose colours are on the screen now.
CharAttr con_attr_in_effect();

// Writes bytes at the cursor in the current colours. A write that fills the
// last column moves to the next row at once, as the PC console did.
void con_write(const char* bytes, size_t count);
// What the console holds for the terminal goes out, in one write; a failed
// write leaves the screen to be painted again. Everything the console is
// given waits for this (or for its buffer to fill).
void con_send();

void con_bell();
void con_edge_bell();
void con_flash();

// For the signal handlers (async-signal-safe): the bell byte, written at
// once, past what the console holds; the terminal given back (colours
// reset, cursor at the start of the cleared bottom row) when the screen is
// taken.
void con_ring();
void con_give_back();
// After a stop and continue: the screen's colours are set again and the
// cursor's row is no longer known.
void con_resume();

// Back to the state before con_setup, without touching the terminal.
void con_init();
