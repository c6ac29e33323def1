// The tables that run the actions: by action code for a dispatched key,
// by pending command for a command ended with RETURN.
#include "commands/actions.h"

#include "commands/command_loop.h"
#include "commands/key_tables.h"
#include "terminal/console.h"

// One row per action code; action_run scans the rows in order and stops at the first match, so a
// code listed twice would only ever reach its first row.
struct ActionRow {
    int action;
    ActionFn run;
    // The key that chose the action is also the first key of the command
    // it starts.
    bool key_again;
};

// ACT_NONE runs this empty handler, so a key bound to it does nothing at all, while a code with no
// row rings the bell.
static void act_none(int, const unsigned char*) {}

// Only ACT_NUMBER sets key_again: the digit that chose it must be read again as the first
// character of the number.
static const ActionRow ACTION_ROWS[] = {
    {ACT_LINE_FORW, act_line_forw, false},
    {ACT_LINE_BACK, act_line_back, false},
    {ACT_LINE_FORW_FORCE, act_line_forw_force, false},
    {ACT_LINE_BACK_FORCE, act_line_back_force, false},
    {ACT_PAGE_FORW, act_page_forw, false},
    {ACT_PAGE_BACK, act_page_back, false},
    {ACT_WINDOW_FORW, act_window_forw, false},
    {ACT_WINDOW_BACK, act_window_back, false},
    {ACT_PAGE_FORW_FORCE, act_page_forw_force, false},
    {ACT_HALF_FORW, act_half_forw, false},
    {ACT_HALF_BACK, act_half_back, false},
    {ACT_FOLLOW, act_follow, false},
    {ACT_REPAINT, act_repaint, false},
    {ACT_REPAINT_FLUSH, act_repaint_flush, false},
    {ACT_GOTO_LINE, act_goto_line, false},
    {ACT_GOTO_END, act_goto_end, false},
    {ACT_GOTO_PERCENT, act_goto_percent, false},
    {ACT_GOTO_BYTE, act_goto_byte, false},
    {ACT_SHIFT_RIGHT, act_shift_right, false},
    {ACT_SHIFT_LEFT, act_shift_left, false},
    {ACT_SEARCH_FORW, act_search_forw, false},
    {ACT_SEARCH_BACK, act_search_back, false},
    {ACT_FILTER, act_filter, false},
    {ACT_SEARCH_AGAIN, act_search_again, false},
    {ACT_SEARCH_AGAIN_ALL, act_search_again_all, false},
    {ACT_SEARCH_REVERSE, act_search_reverse, false},
    {ACT_SEARCH_REVERSE_ALL, act_search_reverse_all, false},
    {ACT_HILITE_TOGGLE, act_hilite_toggle, false},
    {ACT_NUMBER, act_number, true},
    {ACT_START_CMD, act_start_cmd, false},
    {ACT_EXAMINE, act_examine, false},
    {ACT_SHELL, act_shell, false},
    {ACT_PIPE, act_pipe, false},
    {ACT_BRACKET_FORW, act_bracket_forw, false},
    {ACT_BRACKET_BACK, act_bracket_back, false},
    {ACT_OPTION_TOGGLE, act_option_toggle, false},
    {ACT_OPTION_SHOW, act_option_show, false},
    {ACT_MARK_SET, act_mark_set, false},
    {ACT_GOTO_MARK, act_goto_mark, false},
    {ACT_HELP, act_help, false},
    {ACT_QUIT, act_quit, false},
    {ACT_FILE_NEXT, act_file_next, false},
    {ACT_FILE_PREV, act_file_prev, false},
    {ACT_FILE_INDEX, act_file_index, false},
    {ACT_FILE_REMOVE, act_file_remove, false},
    {ACT_FILE_STATUS, act_file_status, false},
    {ACT_VERSION, act_version, false},
    {ACT_EDITOR, act_editor, false},
    {ACT_TAG_NEXT, act_tag_next, false},
    {ACT_TAG_PREV, act_tag_prev, false},
    {ACT_NONE, act_none, false},
};

// A linear search over ACTION_ROWS; the result is the matching row's key_again as 1 or 0, or 0
// when no row matches.
int action_run(int action, int key, const unsigned char* string) {
    for (const ActionRow& row : ACTION_ROWS) {
        if (row.action != action) continue;
        row.run(key, string);
        return row.key_again;
    }
    // Unbound keys and codes no action has.
    con_bell();
    return 0;
}

// Maps a pending command code to the function that runs the text typed for it once RETURN ends the
// line.
struct PendingRow {
    int pending;
    PendingFn run;
};

// Pending codes reuse action codes; both searches share run_search and both brackets run_bracket.
// The option command always pends as ACT_OPTION_TOGGLE, since show_option_prompt and op_chosen set
// that code even for the "_" form.
static const PendingRow PENDING_ROWS[] = {
    {ACT_SEARCH_FORW, run_search},
    {ACT_SEARCH_BACK, run_search},
    {ACT_FILTER, run_filter},
    {ACT_EXAMINE, run_examine},
    {ACT_START_CMD, run_start_cmd},
    {ACT_SHELL, run_shell},
    {ACT_PIPE, run_pipe},
    {ACT_BRACKET_FORW, run_bracket},
    {ACT_BRACKET_BACK, run_bracket},
    {ACT_OPTION_TOGGLE, run_option},
};

// The row is chosen by the global pending_command, not by a parameter; when no row matches
// (pending_command is 0 after op_end, for one), nothing runs and no bell rings.
void pending_run(const char* text) {
    for (const PendingRow& row : PENDING_ROWS) {
        if (row.pending != pending_command) continue;
        row.run(text);
        return;
    }
}
