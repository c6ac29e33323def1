// The command loop. A pass makes the screen current and draws the prompt
// (unless pushed-back keys are waiting: those run one after another without
// a prompt in between), reads a key and hands it to the state of the
// command being typed; with none, the key sequence is looked up in the
// command tables and its action carried out. Every state and every action
// is a row of a table.
#include "commands/command_loop.h"

#include <cstring>
#include <string>

#include "base/process.h"
#include "commands/actions.h"
#include "commands/cmdline.h"
#include "commands/key_tables.h"
#include "commands/open_file.h"
#include "commands/prompt.h"
#include "display/jump.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "options/option_parse.h"
#include "search/filter.h"
#include "search/hilite.h"
#include "search/pattern.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "terminal/repaint.h"

int pending_command = 0;
int64_t cmd_count = 0;
int cmd_count_fraction = 0;
int search_flags = SEARCH_FORWARD;
FilePos bottom_before_command = NO_POS;
int half_window_lines = 0;

// The last pushed-back key has just been read.
static int cl_pushback_ran_out = 0;
// The keys of a binding that is still being typed, as the tables store them.
static std::string cl_sequence;

void command_loop_init() {
    pending_command = 0;
    cmd_count = 0;
    cmd_count_fraction = 0;
    search_flags = SEARCH_FORWARD;
    bottom_before_command = NO_POS;
    half_window_lines = 0;
    cl_pushback_ran_out = 0;
    cl_sequence.clear();
    option_change_mode = CHANGE_FLIP;
    option_by_name = 0;
    option_chosen = nullptr;
    option_lowercase = 0;
    help_saved_shift = 0;
    actions_init();
}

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
    if (repaint_pending == REPAINT_REOPEN) {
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

void clear_for_action() {
    unread_mark_clear();
    cl_to_bottom_row();
    con_clear_eol();
    out_flush();
}

void start_pending(int kind, const char* prompt, HistoryList* list, int flags) {
    pending_command = kind;
    cl_to_bottom_row();
    con_clear_eol();
    cmdline_reset_column();
    cmdline_put_prompt(prompt);
    cmdline_set_history(list, flags);
}

// The next key, or the key that completes a start-up command ("+50" or a
// pattern given without its RETURN) once the pushed-back keys are used up
// and nothing is shown yet.
static int cl_next_key() {
    if (cl_pushback_ran_out) {
        cl_pushback_ran_out = 0;
        if (cmdline_length() > 0 && pt_all_empty()) {
            if (pending_command == ACT_NUMBER) return 'g';
            if (pending_command == ACT_SEARCH_FORW || pending_command == ACT_SEARCH_BACK)
                return '\n';
        }
    }
    int waiting = pushed_back_count();
    int key = next_key();
    if (waiting == 1) cl_pushback_ran_out = 1;
    return key;
}

// ---- the prompt ----

static void cl_quit_at_end() {
    if ((in_flags() & IN_HELP) || filelist_next(cur_entry) != nullptr) return;
    if (opt_eof_quit_mode() == 2 && sc_end_shown()) quit_program(0);
    if (opt_quit_if_one_screen && sc_all_shown()) quit_program(0);
}

static void cl_prompt() {
    prepare_display();
    // Ctrl-C cut the screen short: once the interrupt is handled it is
    // painted whole (from what has arrived), and the prompt goes after it.
    if (pending_events & PENDING_INTERRUPT) {
        repaint_request(REPAINT_SCREEN);
        rows_written = 0;
        return;
    }
    bottom_before_command = pt_get(ROW_AFTER_BOTTOM);
    cl_quit_at_end();
    if (!rows_written) {
        cl_to_bottom_row();
        con_clear_eol();
    }
    rows_written = 0;
    cmdline_reset_column();
    std::string prompt = prompt_current();
    if (filter_active()) out_puts("& ");
    if (prompt.empty()) {
        out_putc(':');
    } else {
        con_attr_on(CA_STANDOUT);
        out_puts_outside(prompt.c_str());
        con_attr_off();
    }
    con_clear_eol();
}

// ---- keys in each state; each returns 1 when the next key belongs to the
// same command ----

static int cl_key_in_state(int key);

// Runs action for the key that chose it; string is the binding's string.
static int cl_dispatch(int action, int key, const unsigned char* string) {
    if (action == ACT_PREFIX) {
        if (pending_command != ACT_PREFIX) {
            cmdline_reset();
            start_pending(ACT_PREFIX, " ", nullptr, CMDLINE_QUIT_ON_ERASE | CMDLINE_KEYS_AS_TEXT);
            cmdline_key(key);
            // The scan code of a special key read with it.
            if (cl_sequence.size() > 1) cmdline_key(static_cast<unsigned char>(cl_sequence[1]));
        }
        return 1;
    }
    pending_command = 0;
    cmdline_reset();
    int again = action_run(action, key, string);
    if (again) return cl_key_in_state(key);
    return pending_command != 0;
}

static int cl_lookup_and_dispatch(int key) {
    const unsigned char* string = nullptr;
    int action = keytab_lookup(
        KEYTAB_COMMANDS, reinterpret_cast<const unsigned char*>(cl_sequence.c_str()), &string);
    if (string != nullptr) push_back_keys(reinterpret_cast<const char*>(string));
    return cl_dispatch(action, key, string);
}

// A special key arrives whole, its scan code already decoded: it is looked
// up with its scan code, so that it shows as a pending command only when
// it begins a longer binding.
static int cl_key_none(int key) {
    cl_sequence.assign(1, static_cast<char>(key & 0xFF));
    if (key == KEY_SPECIAL_LEAD) {
        int scan;
        if (!pending_next_key(&scan)) return 0;
        cl_sequence += static_cast<char>(scan & 0xFF);
    }
    return cl_lookup_and_dispatch(key);
}

static int cl_key_prefix(int key) {
    if (cmdline_key(key) == CMDLINE_QUIT || cmdline_length() == 0) return 0;
    cl_sequence += static_cast<char>(key & 0xFF);
    // A special key joins the sequence whole: its scan code is no key of
    // its own.
    if (key == KEY_SPECIAL_LEAD) {
        int scan;
        if (!pending_next_key(&scan)) return 0;
        cmdline_key(scan);
        cl_sequence += static_cast<char>(scan & 0xFF);
    }
    return cl_lookup_and_dispatch(key);
}

static void cl_run_pending() {
    clear_for_action();
    std::string text = cmdline_text();
    pending_run(text.c_str());
}

// A key typed into the command line of a pending command.
static int cl_text_key(int key) {
    if (key == '\r' || key == '\n') {
        cl_run_pending();
        return 0;
    }
    if (cmdline_key(key) == CMDLINE_QUIT) return 0;
    bool bracket = pending_command == ACT_BRACKET_FORW || pending_command == ACT_BRACKET_BACK;
    if (bracket && cmdline_length() >= 2) {
        cl_run_pending();
        return 0;
    }
    return 1;
}

static void cl_read_count() {
    const char* p = cmdline_text();
    cmd_count = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        int digit = *p - '0';
        cmd_count = cmd_count > (INT64_MAX - digit) / 10 ? INT64_MAX : cmd_count * 10 + digit;
    }
    cmd_count_fraction = 0;
    if (*p != '.') return;
    int scale = 100000;
    for (p++; *p >= '0' && *p <= '9'; p++, scale /= 10)
        cmd_count_fraction += (*p - '0') * scale;
}

static int cl_key_number(int key) {
    int edit = EDITKEY_PEEK | EDITKEY_NO_HISTORY | EDITKEY_NO_COMPLETE | EDITKEY_NO_CURSOR;
    if ((key >= '0' && key <= '9') || key == '.' || edit_key_action(key, edit) != ACT_INVALID)
        return cl_text_key(key);
    cl_read_count();
    pending_command = 0;
    cmdline_accept();
    return cl_key_none(key);
}

// The keys that change a search's modifiers before its pattern is typed.
struct ClModifier {
    int key;
    int bit;
    bool in_filter;
};

static const ClModifier CL_MODIFIERS[] = {
    {5, SEARCH_PAST_EOF, false},      {'*', SEARCH_PAST_EOF, false},
    {6, SEARCH_FIRST_FILE, false},    {'@', SEARCH_FIRST_FILE, false},
    {11, SEARCH_KEEP_POS, false},     {14, SEARCH_NON_MATCHING, true},
    {'!', SEARCH_NON_MATCHING, true}, {18, SEARCH_NO_REGEX, true},
};

static int cl_key_search(int key) {
    if (cmdline_length() == 0) {
        bool filter = pending_command == ACT_FILTER;
        for (const ClModifier& m : CL_MODIFIERS) {
            if (m.key != key || (filter && !m.in_filter)) continue;
            search_flags ^= m.bit;
            show_search_prompt();
            return 1;
        }
    }
    return cl_text_key(key);
}

struct ClState {
    int pending;
    int (*key)(int key);
};

static const ClState CL_STATES[] = {
    {0, cl_key_none},
    {ACT_PREFIX, cl_key_prefix},
    {ACT_NUMBER, cl_key_number},
    {ACT_SEARCH_FORW, cl_key_search},
    {ACT_SEARCH_BACK, cl_key_search},
    {ACT_FILTER, cl_key_search},
    {ACT_OPTION_TOGGLE, option_key},
};

static int cl_key_in_state(int key) {
    for (const ClState& s : CL_STATES)
        if (s.pending == pending_command) return s.key(key);
    return cl_text_key(key);
}

void redraw_after_resize() {
    process_events();
    // Nothing shown yet: the first screen is the next pass's.
    if (!pt_all_empty()) prepare_display();
    // The caller draws the bottom row again: the prompt that follows it
    // must clear that row first.
    rows_written = 0;
}

// A size change while a command is typed: the screen follows it at once
// and the line is drawn again, to be typed on.
static bool cl_resized_while_typing() {
    if (pending_command == 0 || !resize_pending()) return false;
    redraw_after_resize();
    cmdline_redraw();
    return true;
}

// A key of the command being typed: 1 to read the next one, 0 when the
// command ended or a signal came.
int pending_next_key(int* key) {
    do {
        *key = cl_next_key();
    } while (cl_resized_while_typing() && *key == READ_INTERRUPTED);
    return *key != READ_INTERRUPTED && !pending_events;
}

int pending_text_key(int key) {
    return cl_text_key(key);
}

// ---- the pass ----

static void cl_pass() {
    pending_command = 0;
    cmdline_accept();
    cmd_count = 0;
    option_chosen = nullptr;
    if (pending_events) {
        process_events();
        if (exit_in_progress) quit_program(-1);
    }
    cmdline_reset();
    if (pushed_back_count() == 0) cl_prompt();
    if (pending_events) return;
    int key;
    if (!pending_next_key(&key)) return;
    while (cl_key_in_state(key))
        if (!pending_next_key(&key)) return;
}

void command_loop() {
    search_flags = SEARCH_FORWARD;
    half_window_lines = 0;
    for (;;)
        cl_pass();
}
