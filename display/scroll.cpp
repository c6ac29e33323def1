// Scrolling. Two engines move the screen by rows: sc_forw writes new rows
// at the bottom and lets the terminal scroll them up, sc_back inserts them
// at the top; when a move is too long either only fills the position table
// and repaints through the jumps. Rows are addressed by the FilePos of
// their first byte (display/position_table.h); the rows themselves come
// from the line reader and reach the screen through out_line.
#include "display/scroll.h"

#include "base/events.h"
#include "base/process.h"
#include "display/jump.h"
#include "display/line_assembly.h"
#include "display/line_numbers.h"
#include "display/line_reader.h"
#include "display/position_table.h"
#include "input/buffer.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/output.h"
#include "terminal/repaint.h"

// Backward moves scroll row by row up to this many rows without -c and -h.
constexpr int SC_BACK_LIMIT_DEFAULT = 10000;

int deferred_repaint = 0;
// Wiring, set once by start-up; sc_init leaves it.
static ScHook sc_end_hook = nullptr;
int rows_written = 0;
// Only until the first forward display: no "...skipping...", and the tilde
// rows of a short first file are left for later.
static int sc_first_screen = 1;

void sc_init() {
    repaint_done();
    deferred_repaint = 0;
    rows_written = 0;
    sc_first_screen = 1;
}

void sc_run_deferred() {
    if (!deferred_repaint) return;
    deferred_repaint = 0;
    jp_repaint();
}

int sc_back_limit() {
    if (opt_max_back_scroll >= 0) return opt_max_back_scroll;
    return opt_clear_screen ? screen_height - 2 : SC_BACK_LIMIT_DEFAULT;
}

int sc_end_shown() {
    FilePos length = in_length();
    if (follow_active || length == NO_POS) return 0;
    FilePos after = pt_get(ROW_AFTER_BOTTOM);
    return after == NO_POS || after == length;
}

int sc_all_shown() {
    FilePos top = pt_get(ROW_TOP);
    return sc_end_shown() && (top == 0 || top == NO_POS);
}

static void sc_clear_screen() {
    con_clear();
    con_home();
}

// Whether sc_forw only fills the table and then repaints. Otherwise the
// new rows are drawn, and *force is set when they start a fresh screen
// (which is then filled even past the end of the input).
static bool sc_forw_repaints(int n, FilePos pos, int only_last, int* force) {
    if (only_last && n >= screen_height) return true;
    if (opt_max_forw_scroll >= 0 && n > opt_max_forw_scroll && n != screen_height - 1) return true;
    la_clear_shift();
    if (opt_clear_screen && n >= screen_height - 1 && pos != in_length()) {
        pt_clear();
        pt_push_bottom(pos);
        sc_clear_screen();
        *force = 1;
    }
    if (pt_get(ROW_AFTER_BOTTOM) == pos && !pt_all_empty()) return false;
    pt_clear();
    pt_push_bottom(pos);
    if (opt_clear_screen)
        sc_clear_screen();
    else if (!sc_first_screen)
        out_puts("...skipping...\n");
    *force = 1;
    return false;
}

// At the end of the input: a forced move stops once only the last line is
// left at the top; an unforced one stops at once on a screen that shows
// something.
static bool sc_forw_stops(int force) {
    if (!force && pt_get(ROW_TOP) != NO_POS) return true;
    return pt_get(0) != NO_POS && pt_get(1) != NO_POS && pt_rows_empty(2, screen_height - 1);
}

// A row after the end of a short first screen waits for the next repaint,
// so that a file shorter than the screen does not show tildes at once.
static bool sc_defers_row(FilePos pos) {
    return pos == NO_POS && sc_first_screen && !opt_clear_screen && start_tag.empty() &&
           !start_command_given;
}

// The bottom row's line number, counted once the screen is complete. Not
// after Ctrl-C: counting every line read so far could take longer than
// the read that was broken off.
static void sc_count_bottom() {
    if (!abort_pending() && !in_reads_held()) ln_of_row(ROW_BOTTOM);
}

void sc_forw(int n, FilePos pos, int force, int only_last, int nblank) {
    sc_run_deferred();
    bool repaint = sc_forw_repaints(n, pos, only_last, &force);
    int added = 0;
    for (; added < n; added++) {
        if (nblank > 0) {
            la_mark_no_line();
            if (--nblank == 0) pos = 0;
        } else {
            pos = lr_forward_row(pos);
        }
        if (pos == NO_POS && sc_forw_stops(force)) break;
        pt_push_bottom(pos);
        if (repaint) continue;
        if (sc_defers_row(pos)) {
            deferred_repaint = 1;
            continue;
        }
        out_line(la_chars(), la_row_attrs());
        rows_written = 1;
    }
    if (added == 0)
        con_edge_bell();
    else if (repaint)
        jp_repaint();
    sc_first_screen = 0;
    // The screen is complete before the count that follows, which may take
    // a while on a large input (a long count sends it). A Ctrl-C that already stopped the move (in
    // follow mode) is not taken as breaking off the count.
    out_flush();
    sc_count_bottom();
}

void sc_back(int n, FilePos pos, int force, int only_last) {
    sc_run_deferred();
    bool repaint = n > sc_back_limit() || (only_last && n >= screen_height);
    int added = 0;
    for (; added < n; added++) {
        pos = lr_backward_row(pos);
        if (pos == NO_POS && !force) break;
        pt_push_top(pos);
        if (repaint) continue;
        con_home();
        con_insert_top();
        out_line(la_chars(), la_row_attrs());
    }
    if (added == 0)
        con_edge_bell();
    else if (repaint)
        jp_repaint();
    else if (!opt_old_bot)
        con_lower_left();
    out_flush();
    sc_count_bottom();
}

// Where the row after the last one shown starts (0 when none is shown).
// Found in what has been read: waiting there for more input would hide
// the row that is already complete.
static FilePos sc_after_last_shown() {
    for (int i = screen_height - 2; i >= 0; i--) {
        FilePos pos = pt_get(i);
        if (pos == NO_POS) continue;
        int following = follow_active;
        follow_active = 0;
        FilePos next = lr_forward_row(pos);
        follow_active = following;
        return next != NO_POS ? next : pos;
    }
    return 0;
}

// Following a growing input with nothing after the bottom: step back until
// the bottom row has a successor, and go on from there. When stepping back
// adds no row (an empty input, or tilde rows below a short one), the input
// goes on after the last row shown; stepping back again would find nothing
// new, for ever.
static FilePos sc_follow_start(int force) {
    if (pt_all_empty()) return 0;
    for (int i = 0; i < screen_height && pt_get(ROW_AFTER_BOTTOM) == NO_POS; i++) {
        FilePos top = pt_get(ROW_TOP);
        if (top == NO_POS || top == 0) break;
        sc_back(1, top, force, 0);
    }
    FilePos pos = pt_get(ROW_AFTER_BOTTOM);
    return pos != NO_POS ? pos : sc_after_last_shown();
}

void sc_forward(int n, int force, int only_last) {
    in_allow_wait();
    if (opt_eof_quit_mode() != 0 && sc_end_shown() && !(in_flags() & IN_HELP)) {
        if (sc_end_hook) sc_end_hook();
        return;
    }
    FilePos pos = pt_get(ROW_AFTER_BOTTOM);
    if (pos != NO_POS) {
        sc_forw(n, pos, force, only_last, 0);
    } else if (force && !pt_rows_empty(2, screen_height - 1)) {
        sc_forw(n, NO_POS, force, only_last, 0);
    } else if (!follow_active) {
        con_edge_bell();
    } else {
        pos = sc_follow_start(force);
        if (pos == NO_POS)
            con_edge_bell();
        else
            sc_forw(n, pos, force, only_last, 0);
    }
}

void sc_backward(int n, int force, int only_last) {
    FilePos pos = pt_get(ROW_TOP);
    if (pos == NO_POS && (!force || pt_get(ROW_BOTTOM) == 0))
        con_edge_bell();
    else
        sc_back(n, pos, force, only_last);
}

int sc_window_lines() {
    return opt_window > 0 ? opt_window : screen_height + opt_window;
}

void sc_set_end_hook(ScHook hook) {
    sc_end_hook = hook;
}
