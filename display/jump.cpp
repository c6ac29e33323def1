// Jumps. Everything that goes somewhere other than the next or previous
// rows ends in jp_jump_to, which speaks FilePos and screen rows: it scrolls
// when the target is on the screen or near it, and otherwise paints a fresh
// screenful, with empty rows above the first line when the target is too
// near the start to fill them. The scrolling itself is display/scroll.cpp.
#include "display/jump.h"

#include "base/os_services.h"
#include "display/display_hooks.h"
#include "display/line_numbers.h"
#include "display/line_reader.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "terminal/repaint.h"

// The target lies above the top row: scroll back when it is less than a
// screenful above, else paint from it. False when not done here.
static bool jp_above_screen(FilePos pos, int idx, FilePos top) {
    if (top == NO_POS || pos >= top) return false;
    FilePos p = pos;
    int k = 0;
    while (k < screen_height - 1 - idx) {
        p = lr_forward_row(p);
        if (p == NO_POS) break;
        k++;
        if (p >= top) {
            sc_back(idx + k, top, 1, 0);
            return true;
        }
    }
    dh_mark_set_last();
    if (opt_clear_screen)
        con_home();
    else
        con_clear();
    repaint_done();
    pt_push_top(p);
    sc_back(screen_height - 1, p, 1, 0);
    return true;
}

// The target is at or below the top row, or the screen is empty: scroll
// forward when it is less than a screenful below the bottom, else paint a
// fresh screen that shows it on row idx. True when it scrolled.
static bool jp_below_top(FilePos pos, int idx, FilePos after) {
    if (idx > 0 && after != NO_POS && pos <= after) {
        sc_forw(screen_height - 1 - idx, after, 1, 0, 0);
        return true;
    }
    FilePos start = pos;
    int k = 0;
    while (k < idx) {
        FilePos p = lr_backward_row(start);
        if (p == NO_POS && abort_pending()) return false; // nothing painted
        if (p == NO_POS) {
            start = NO_POS; // the start of the input: empty rows above it
            break;
        }
        start = p;
        k++;
        if (after != NO_POS && start <= after) {
            sc_forw(screen_height - 1 - idx + k, after, 1, 0, 0);
            return true;
        }
    }
    dh_mark_set_last();
    deferred_repaint = 0;
    repaint_done();
    sc_forw(screen_height - 1, start, 1, 0, start == NO_POS ? idx - k : 0);
    return false;
}

void jp_jump_to(FilePos pos, int row) {
    int idx = pt_row_index(row);
    int r = pt_row_of(pos);
    if (r >= 0) {
        // A target already on its row needs no move (and no bell).
        if (r > idx)
            sc_forw(r - idx, pt_get(ROW_AFTER_BOTTOM), 1, 0, 0);
        else if (r < idx)
            sc_back(idx - r, pt_get(ROW_TOP), 1, 0);
    } else {
        if (in_seek(pos) != 0) {
            report_error("Cannot seek to that file position");
            return;
        }
        FilePos top = pt_get(ROW_TOP);
        if (jp_above_screen(pos, idx, top)) return;
        if (!jp_below_top(pos, idx, pt_get(ROW_AFTER_BOTTOM))) return;
    }
    if (opt_hilite_unread) dh_hilite_redraw_screen(1);
}

void jp_jump_line_start(FilePos pos, int row) {
    FilePos start = in_line_start(pos);
    if (start != NO_POS) pos = start;
    if (opt_hilite_unread) lr_mark_unread(pos);
    jp_jump_to(pos, row);
}

void jp_jump_percent(int percent, long fraction) {
    if (in_length() == NO_POS) {
        in_allow_wait(); // the length of a pipe is found by reading it all
        report_notice("Determining length of file");
        in_seek_end();
    }
    FilePos length = in_length();
    if (length == NO_POS) {
        report_error("Don't know length of file");
        return;
    }
    FilePos pos = pos_at_percent(length, percent, fraction);
    if (pos >= length) pos = length - 1;
    if (pos < 0) pos = 0;
    jp_jump_line_start(pos, jump_target_line);
}

void jp_jump_line(LineNo n) {
    FilePos pos = ln_find_pos(n);
    if (pos != NO_POS && in_seek(pos) == 0) {
        if (opt_hilite_unread) lr_mark_unread(pos);
        jp_jump_to(pos, jump_target_line);
    } else if (n <= 1 && in_seek_first() == 0) {
        // The start of a pipe may be gone: show the first data still held.
        jp_jump_to(in_tell(), jump_target_line);
        report_error("Cannot seek to beginning of file");
    } else {
        report_error("Cannot seek to line number %n", {n});
    }
}

// Shows the last screenful that ends at end.
static void jp_show_end(FilePos end) {
    FilePos top = pt_get(ROW_TOP);
    FilePos p = lr_backward_row(end);
    // Ctrl-C while the last rows were looked for (the last line may be
    // very long): the screen stays the one the jump started from.
    if (p == NO_POS && abort_pending()) return;
    dh_mark_set_last();
    pt_clear();
    if (p == NO_POS) {
        jp_jump_to(0, screen_height - 1);
        return;
    }
    jp_jump_to(p, screen_height - 1);
    if (pt_all_empty() && abort_pending()) {
        // Stopped before a row was painted: the screen on the terminal is
        // still the one the jump started from, and is painted again from
        // its top.
        if (top != NO_POS) pt_push_top(top);
        repaint_request(1);
        return;
    }
    if (pt_get(ROW_AFTER_BOTTOM) != end) jp_repaint();
}

// The end of the last whole line read, pos being just past the last byte
// read: the cut line after it would show as a line of its own (nothing
// waits for its rest after Ctrl-C). When the cut line is the first (an
// input without a newline), what was read of it is shown: an end before
// it would be an empty file's screen.
static FilePos jp_last_line_end(FilePos pos) {
    if (pos <= 0 || in_seek(pos - 1) != 0) return pos;
    if (in_get() == '\n') return pos;
    FilePos start = in_line_start(pos - 1);
    return start == NO_POS || start == 0 ? pos : start;
}

// The end of the input as far as it can be read now. An input of unknown
// length (a pipe) is read to its end a block at a time; when Ctrl-C stops
// that, or reads are held after one, the last whole lines read are shown.
// The interrupt is consumed first (with -K it ends jorp), since the row
// readers give up while one is pending.
static void jp_show_input_end() {
    if (in_length() == NO_POS) {
        in_read_to_end();
        if (in_length() == NO_POS) {
            FilePos read = in_tell();
            process_events();
            jp_show_end(jp_last_line_end(read));
            return;
        }
    }
    if (in_seek_end() != 0) {
        report_error("Cannot seek to end of file");
        return;
    }
    jp_show_end(in_tell());
}

void jp_jump_end() {
    in_allow_wait();
    jp_show_input_end();
}

void jp_jump_end_arrived() {
    jp_show_input_end();
}

void jp_repaint() {
    ScreenAnchor anchor;
    pt_anchor(&anchor);
    pt_clear();
    if (anchor.pos == NO_POS) anchor = ScreenAnchor{0, 1};
    jp_jump_to(anchor.pos, anchor.row);
}

void jp_resize() {
    FilePos top = pt_get(ROW_TOP);
    pt_resize();
    // A folded line breaks elsewhere at another width: its start is the
    // only row start sure to stay one.
    if (top != NO_POS) top = in_line_start(top);
    if (top != NO_POS) pt_push_top(top);
}
