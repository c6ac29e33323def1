#pragma once
// The command actions, in groups (movement, files, the commands typed on
// the bottom row, the option command), and the two tables that run them:
// one by action code when a key sequence is dispatched, one by pending
// command when RETURN ends the command being typed. Private to the
// command loop.

// Runs action for key (its binding's string is string, or null). 1 when
// key must be handled again in the state the action started (a digit
// starts a number and is its first character).
int action_run(int action, int key, const unsigned char* string);
// Runs the pending command with the text typed for it.
void pending_run(const char* text);
// The option command's handling of a key; 1 to read the next key.
int option_key(int key);

// For actions that read keys themselves: the next key (0 when a signal
// ended the command), and a key typed into the pending command's line
// (1 to read on).
int pending_next_key(int* key);
int pending_text_key(int key);

using ActionFn = void (*)(int key, const unsigned char* string);

// Movement.
void act_line_forw(int key, const unsigned char* string);
void act_line_back(int key, const unsigned char* string);
void act_line_forw_force(int key, const unsigned char* string);
void act_line_back_force(int key, const unsigned char* string);
void act_page_forw(int key, const unsigned char* string);
void act_page_back(int key, const unsigned char* string);
void act_window_forw(int key, const unsigned char* string);
void act_window_back(int key, const unsigned char* string);
void act_page_forw_force(int key, const unsigned char* string);
void act_half_forw(int key, const unsigned char* string);
void act_half_back(int key, const unsigned char* string);
void act_follow(int key, const unsigned char* string);
void act_repaint(int key, const unsigned char* string);
void act_repaint_flush(int key, const unsigned char* string);
void act_goto_line(int key, const unsigned char* string);
void act_goto_end(int key, const unsigned char* string);
void act_goto_percent(int key, const unsigned char* string);
void act_goto_byte(int key, const unsigned char* string);
void act_shift_right(int key, const unsigned char* string);
void act_shift_left(int key, const unsigned char* string);

// Files, tags and the program.
void act_file_next(int key, const unsigned char* string);
void act_file_prev(int key, const unsigned char* string);
void act_file_index(int key, const unsigned char* string);
void act_file_remove(int key, const unsigned char* string);
void act_file_status(int key, const unsigned char* string);
void act_version(int key, const unsigned char* string);
void act_quit(int key, const unsigned char* string);
void act_help(int key, const unsigned char* string);
void act_editor(int key, const unsigned char* string);
void act_tag_next(int key, const unsigned char* string);
void act_tag_prev(int key, const unsigned char* string);

// Commands typed on the bottom row, and their runs.
void act_search_forw(int key, const unsigned char* string);
void act_search_back(int key, const unsigned char* string);
void act_filter(int key, const unsigned char* string);
void act_search_again(int key, const unsigned char* string);
void act_search_again_all(int key, const unsigned char* string);
void act_search_reverse(int key, const unsigned char* string);
void act_search_reverse_all(int key, const unsigned char* string);
void act_hilite_toggle(int key, const unsigned char* string);
void act_number(int key, const unsigned char* string);
void act_start_cmd(int key, const unsigned char* string);
void act_examine(int key, const unsigned char* string);
void act_shell(int key, const unsigned char* string);
void act_pipe(int key, const unsigned char* string);
void act_bracket_forw(int key, const unsigned char* string);
void act_bracket_back(int key, const unsigned char* string);
void act_mark_set(int key, const unsigned char* string);
void act_goto_mark(int key, const unsigned char* string);
void act_option_toggle(int key, const unsigned char* string);
void act_option_show(int key, const unsigned char* string);

using PendingFn = void (*)(const char* text);
void run_search(const char* text);
void run_filter(const char* text);
void run_examine(const char* text);
void run_start_cmd(const char* text);
void run_shell(const char* text);
void run_pipe(const char* text);
void run_bracket(const char* text);
void run_option(const char* text);

// The state of the actions back to the start, for tests.
void actions_init();
