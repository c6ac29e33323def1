#pragma once
// The command loop: the only main loop of the interactive pager. Each pass
// makes the screen current, shows the prompt, reads a key and either feeds
// it to the command being typed on the bottom row or looks the key sequence
// up in the command tables and carries out its action.

#include <cstdint>

#include "base/types.h"

struct HistoryList;
struct OptionSpec;

// The state the actions share with the loop.
// The command being typed on the bottom row (an ACT_ code); 0 for none.
extern int pending_command;
// The number typed before the command (0 for none), and the digits typed
// after a point in it, in millionths.
extern int64_t cmd_count;
extern int cmd_count_fraction;
// Direction and modifiers (SEARCH_ bits) of the current or last search.
extern int search_flags;
// How the option command changes its option (a CHANGE_ mode), and whether
// it reads a long name.
extern int option_change_mode;
extern int option_by_name;
extern const OptionSpec* option_chosen;
extern int option_lowercase;
// The mark the pipe command reads from.
extern int pipe_mark_letter;
// Where the line below the screen started when the prompt was drawn.
extern FilePos bottom_before_command;
// The shift in force when the help text was opened.
extern int help_saved_shift;
// Rows the half-window commands move, once a count has chosen them; 0:
// half the screen, following its size.
extern int half_window_lines;

void command_loop();
// Makes the screen current before a prompt: the first screen of a file
// (from initial_anchor, else the start) when nothing is shown yet, or a
// full repaint when repaint_pending asks for one (reopening the file first
// when its name now denotes another file).
void prepare_display();
// After a size change: the screen measured and painted again at once (the
// bottom row is the caller's to draw again).
void redraw_after_resize();
// The bottom row cleared for an action's output, the temporary highlight
// gone.
void clear_for_action();
// Starts typing a command on the bottom row after prompt; list is the
// history it recalls from (null for none), flags the CMDLINE_ flags.
void start_pending(int kind, const char* prompt, HistoryList* list, int flags);
// The prompt of a search from search_flags ("Non-match /", "?", "&/", ...).
void show_search_prompt();
// The prompt of the option command from its mode ("-", "_", "--+", "-(P)").
void show_option_prompt();

// Back to the state before the first pass, for tests.
void command_loop_init();
