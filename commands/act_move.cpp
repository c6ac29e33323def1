// Movement actions: lines, screens, half screens, the window size, follow
// mode, repaints, jumps to a line, a percentage, a byte or the end, and the
// horizontal shift.
#include <climits>

#include "base/events.h"
#include "commands/actions.h"
#include "commands/command_loop.h"
#include "commands/open_file.h"
#include "display/jump.h"
#include "display/line_assembly.h"
#include "display/line_numbers.h"
#include "display/line_reader.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "options/option_handlers.h"
#include "search/hilite.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/repaint.h"

// The count as an int, with a default when none (or none above 0) was typed.
static int mv_count(int fallback) {
    if (cmd_count < 1) return fallback;
    return cmd_count > INT_MAX ? INT_MAX : static_cast<int>(cmd_count);
}

// With --hilite-unread the first line a forward move brings is marked.
static void mv_mark_first_new(bool wanted) {
    if (wanted && bottom_before_command != NO_POS) lr_mark_unread(bottom_before_command);
}

static void mv_forward(int n, int force, int screenful, bool mark) {
    clear_for_action();
    mv_mark_first_new(mark);
    sc_forward(n, force, screenful);
}

static void mv_backward(int n, int force, int screenful) {
    clear_for_action();
    sc_backward(n, force, screenful);
}

void act_line_forw(int, const unsigned char*) {
    int n = mv_count(1);
    mv_forward(n, 0, 0, opt_hilite_unread == 2 && n > 1);
}

void act_line_back(int, const unsigned char*) {
    mv_backward(mv_count(1), 0, 0);
}

void act_line_forw_force(int, const unsigned char*) {
    int n = mv_count(1);
    mv_forward(n, 1, 0, opt_hilite_unread == 2 && n > 1);
}

void act_line_back_force(int, const unsigned char*) {
    mv_backward(mv_count(1), 1, 0);
}

void act_page_forw(int, const unsigned char*) {
    mv_forward(mv_count(sc_window_lines()), 0, 1, opt_hilite_unread != 0);
}

void act_page_back(int, const unsigned char*) {
    mv_backward(mv_count(sc_window_lines()), 0, 1);
}

// z and w: a count becomes the window size for later screenfuls.
static int mv_window_count() {
    if (cmd_count > 0) opt_window = mv_count(1);
    return mv_count(sc_window_lines());
}

void act_window_forw(int, const unsigned char*) {
    mv_forward(mv_window_count(), 0, 1, opt_hilite_unread != 0);
}

void act_window_back(int, const unsigned char*) {
    mv_backward(mv_window_count(), 0, 1);
}

void act_page_forw_force(int, const unsigned char*) {
    mv_forward(mv_count(sc_window_lines()), 1, 0, opt_hilite_unread == 2);
}

// d and u: a count becomes the half-window size for later ones; until
// then it is half the screen, whatever the screen's size is now.
static int mv_half_window_count() {
    if (cmd_count > 0) half_window_lines = mv_count(1);
    return half_window_lines > 0 ? half_window_lines : (screen_height + 1) / 2;
}

void act_half_forw(int, const unsigned char*) {
    mv_forward(mv_half_window_count(), 0, 0, opt_hilite_unread == 2);
}

void act_half_back(int, const unsigned char*) {
    mv_backward(mv_half_window_count(), 0, 0);
}

// The file may have changed under jorp: what was read of it is forgotten.
static void mv_forget_input() {
    in_discard();
    lr_forget();
    ln_cache_reset();
    hilite_list_clear();
}

// Ctrl-C stopped following wherever it came: in the middle of a row, of a
// step back, of a jump. The input may also have grown, been cut or been
// replaced since the last row was drawn. So the screen is built again from
// the end of the input as it is now, waiting for nothing more.
static void mv_follow_interrupted() {
    process_events(); // with -K, Ctrl-C ends jorp here
    if (in_name_replaced())
        reopen_current();
    else if (in_shrunk())
        mv_forget_input();
    jp_jump_end_arrived();
}

// Shows what is appended to the input until Ctrl-C. Another event (a size
// change) ends following too, and the next pass of the loop takes it.
void act_follow(int, const unsigned char*) {
    if (in_flags() & IN_HELP) return;
    clear_for_action();
    jp_jump_end();
    follow_active = 1;
    while (!pending_events) {
        prepare_display();
        sc_forward(1, 0, 0);
    }
    follow_active = 0;
    if (pending_events & PENDING_INTERRUPT) mv_follow_interrupted();
}

void act_repaint(int, const unsigned char*) {
    clear_for_action();
    jp_repaint();
}

void act_repaint_flush(int key, const unsigned char* string) {
    if (in_flags() & IN_SEEKABLE) mv_forget_input();
    act_repaint(key, string);
}

void act_goto_line(int, const unsigned char*) {
    clear_for_action();
    jp_jump_line(cmd_count < 1 ? 1 : cmd_count);
}

// A file rewritten shorter has its end somewhere new: nothing read before,
// and nothing on the screen, tells where.
void act_goto_end(int, const unsigned char*) {
    clear_for_action();
    if (in_shrunk()) {
        mv_forget_input();
        pt_clear();
    }
    if (cmd_count < 1)
        jp_jump_end();
    else
        jp_jump_line(cmd_count);
}

void act_goto_percent(int, const unsigned char*) {
    int percent = static_cast<int>(cmd_count);
    long fraction = cmd_count_fraction;
    if (cmd_count < 0 || cmd_count > 100) {
        percent = cmd_count < 0 ? 0 : 100;
        fraction = 0;
    }
    clear_for_action();
    jp_jump_percent(percent, fraction);
}

void act_goto_byte(int, const unsigned char*) {
    clear_for_action();
    jp_jump_line_start(cmd_count < 0 ? 0 : cmd_count, jump_target_line);
}

// Columns a shift moves: the count (which becomes -#), else -#, else half
// the screen.
static int mv_shift_amount() {
    if (cmd_count > 0) shift_columns = mv_count(1);
    return shift_columns > 0 ? shift_columns : screen_width / 2;
}

void act_shift_right(int, const unsigned char*) {
    int n = mv_shift_amount();
    horiz_shift = horiz_shift > INT_MAX - n ? INT_MAX : horiz_shift + n;
    repaint_request(REPAINT_SCREEN);
}

void act_shift_left(int, const unsigned char*) {
    int n = mv_shift_amount();
    horiz_shift -= n > horiz_shift ? horiz_shift : n;
    repaint_request(REPAINT_SCREEN);
}
