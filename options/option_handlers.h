#pragma once
// Handlers of the options with special effects, the state that text options
// keep, and the hooks through which handlers reach the layers above them.

#include <string>

// Screen line on which jumps place their target (1 and 0 are the top line,
// -1 the last text line, -2 the one above it ...), and the same given as
// millionths of the screen height (-1: given as a line).
extern int jump_target_line;
extern int jump_target_fraction;
// Columns one horizontal scroll moves (0: the command's own default), and
// the same as millionths of the screen width (-1: given in columns).
extern int shift_columns;
extern int shift_fraction;
// The tag named with -t at start-up; empty for none.
extern std::string start_tag;
extern std::string tags_file_name;

// Tab stops of --tabs: explicit columns (entry 0 is always 0), how many
// are valid, and the interval after the last one.
constexpr int OPT_TAB_STOPS_MAX = 32;
extern int tab_stops[OPT_TAB_STOPS_MAX];
extern int tab_stop_count;
extern int tab_interval;

// The templates -P replaces, numbered for the prompt_template hook.
constexpr int OPT_PROMPT_SHORT = 0;
constexpr int OPT_PROMPT_MEDIUM = 1;
constexpr int OPT_PROMPT_LONG = 2;
constexpr int OPT_PROMPT_STATUS = 3;
constexpr int OPT_PROMPT_HELP = 4;
constexpr int OPT_PROMPT_WAIT = 5;

// What handlers need from the layers above the options (the command loop,
// the prompts, the key files, start-up). Start-up sets them before any
// option is parsed; a hook left null does nothing.
struct OptionHooks {
    // Keys run as commands before the keyboard is read (start-up commands).
    void (*push_keys)(const char* keys) = nullptr;
    // The template cell of an OPT_PROMPT_ number.
    std::string* (*prompt_template)(int which) = nullptr;
    // Reads a key file into the key tables; 0 when it was used.
    int (*read_key_file)(const char* path, int system) = nullptr;
    // The help text goes first in the file list.
    void (*help_first)() = nullptr;
};
extern OptionHooks opt_hooks;

// Sets fg and bg from "fg[.bg]" (console colour numbers); without ".bg" the
// background is that of normal text. Reports what is wrong with the text.
void color_pair_parse(const char* text, int* fg, int* bg);

// Registers every handler with its row of the option table; start-up does
// it once, before opt_table_init.
void opt_handlers_register();
// The handlers' state back to its start (hooks stay).
void opt_handlers_init();
