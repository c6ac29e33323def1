// The command loop, interim form: each pass makes the screen current
// (prepare_display), writes the ":" prompt on the bottom row and reads one
// key (pushed-back keys first); a small table binds the movement keys to
// the scrolling and jump functions. Pending events are processed on each
// pass, so Ctrl-C with -K ends jorp. The full loop with its command tables
// replaces it.
#include "commands/command_loop.h"

#include <vector>

#include "platform/key_decoder.h"
#include "terminal/keyboard.h"
#include "base/process.h"
#include "display/jump.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "terminal/repaint.h"
#include "input/buffer.h"
#include "commands/open_file.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/output.h"

// A special key: 224 and then its scan code, as one binding.
constexpr int CL_SPECIAL = 0x100;


void prepare_display() {
    if (pt_all_empty()) {
        if (initial_anchor.pos == NO_POS)
            jp_jump_to(0, 1);
        else
            jp_jump_to(initial_anchor.pos, initial_anchor.row);
        return;
    }
    if (!repaint_pending) return;
    // A full repaint paints from the top, whatever -c says, and does not
    // wait for a growing file.
    int saved_clear = opt_clear_screen;
    int saved_follow = follow_active;
    opt_clear_screen = 1;
    follow_active = 0;
    if (repaint_pending == 2) {
        reopen_current();
        jp_jump_end();
    }
    jp_repaint();
    opt_clear_screen = saved_clear;
    follow_active = saved_follow;
}

// The prompt moves to the bottom row: the tilde rows of a short first
// screen, still deferred, are drawn first, or the first prompt would stay
// where it was.
static void cl_to_bottom_row() {
    sc_run_deferred();
    con_lower_left();
}

static void cl_clear_for_action() {
    cl_to_bottom_row();
    con_clear_eol();
    out_flush();
}

static void cl_page_forw() { sc_forward(sc_window_lines(), 0, 1); }
static void cl_page_back() { sc_backward(sc_window_lines(), 0, 1); }
static void cl_line_forw() { sc_forward(1, 0, 0); }
static void cl_line_back() { sc_backward(1, 0, 0); }
static void cl_goto_start() { jp_jump_line(1); }
static void cl_goto_end() { jp_jump_end(); }
// Painted from the top by prepare_display, as every full repaint is.
static void cl_repaint() { repaint_request(REPAINT_SCREEN); }

struct ClBinding {
    int key;
    void (*run)();
};

static const ClBinding CL_BINDINGS[] = {
    {' ', cl_page_forw},  {CL_SPECIAL | SCAN_PAGE_DOWN, cl_page_forw},
    {'b', cl_page_back},  {CL_SPECIAL | SCAN_PAGE_UP, cl_page_back},
    {'j', cl_line_forw},  {CL_SPECIAL | SCAN_DOWN, cl_line_forw},
    {'k', cl_line_back},  {CL_SPECIAL | SCAN_UP, cl_line_back},
    {'g', cl_goto_start}, {CL_SPECIAL | SCAN_HOME, cl_goto_start},
    {'G', cl_goto_end},   {CL_SPECIAL | SCAN_END, cl_goto_end},
    {'r', cl_repaint},
};

static void cl_dispatch(int key) {
    if (key == 'q') quit_program(0);
    for (const ClBinding& b : CL_BINDINGS) {
        if (b.key != key) continue;
        cl_clear_for_action();
        b.run();
        return;
    }
    con_bell();
}

// The screen made current, and the prompt on the bottom row (after rows
// just written the cursor is already there).
static void cl_prompt() {
    prepare_display();
    // Ctrl-C cut the screen short: once the interrupt is handled it is
    // painted whole (from what has arrived), and the prompt goes after it.
    if (pending_events & PENDING_INTERRUPT) {
        repaint_request(REPAINT_SCREEN);
        rows_written = 0;
        return;
    }
    if (!rows_written) {
        cl_to_bottom_row();
        con_clear_eol();
    }
    rows_written = 0;
    out_putc(':');
    con_clear_eol();
}

void command_loop() {
    for (;;) {
        process_events();
        if (exit_in_progress) quit_program(-1);
        if (pushed_back_count() == 0) cl_prompt();
        if (pending_events) continue;
        int key = next_key();
        if (key == READ_INTERRUPTED || pending_events) continue;
        if (key == KEY_SPECIAL_LEAD) key = CL_SPECIAL | next_key();
        cl_dispatch(key);
    }
}
