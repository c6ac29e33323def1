#pragma once
// The option table: every option's letter, long names, kind, default, value
// cell, handler and texts. Other modules read the value cells directly, at
// each use, so a change takes effect at once.

#include <string>

constexpr int OPT_SWITCH = 1;
constexpr int OPT_THREEWAY = 2;
constexpr int OPT_INTEGER = 4;
constexpr int OPT_TEXT = 8;
constexpr int OPT_ACTION = 16;
constexpr int OPT_KIND_MASK = 0x1f;

constexpr int OPT_REDRAW = 0x20;
constexpr int OPT_FIXED = 0x40;
constexpr int OPT_HILITE = 0x80;
constexpr int OPT_UNSHOWN = 0x100;
constexpr int OPT_START_HOOK = 0x200;

constexpr char OPT_NO_LETTER = 1;

constexpr int HOOK_START = 0;
constexpr int HOOK_SHOW = 1;
constexpr int HOOK_CHANGE = 2;

using OptionHandler = void (*)(int hook, const char* text);

// The options with a handler. The handlers live in the option layer high
// above the value cells; start-up hands them over (opt_set_handlers).
enum OptionHandlerId {
    OH_NONE,
    OH_BUFFERS,
    OH_COLOR,
    OH_IGNORE_CASE,
    OH_JUMP_TARGET,
    OH_KEY_FILE,
    OH_LOG_FILE,
    OH_LOG_FILE_FORCE,
    OH_PATTERN,
    OH_PROMPT,
    OH_TAG,
    OH_TAG_FILE,
    OH_VERSION,
    OH_TABS,
    OH_QUOTES,
    OH_HELP,
    OH_SHIFT,
    OH_COUNT
};

// One row. Text and action options have no value cell: their handlers
// keep their state.
struct OptionSpec {
    char letter;
    const char* long_names[3]; // null-terminated, in lookup order
    int kind_flags;
    int default_value;
    int* value;
    OptionHandlerId handler;
    // By kind: the state messages of a switch or three-way option; the
    // prompt and the "%d" report of an integer; the prompt and the allowed
    // characters (null: any) of a text option.
    const char* texts[3];
};

// The table, in its fixed row order, ended by a row whose letter is 0.
extern const OptionSpec option_table[];

extern int more_mode;

// The value cells.
extern int opt_search_skip_screen;  // -a
extern int opt_buffers;             // -b
extern int opt_auto_buffers;        // -B
extern int opt_clear_screen;        // -c
extern int opt_dumb;                // -d
extern int opt_quit_at_eof;         // -e
extern int opt_force;               // -f
extern int opt_quit_if_one_screen;  // -F
extern int opt_hilite_search;       // -g
extern int opt_max_back_scroll;     // -h
extern int opt_ignore_case;         // -i
extern int opt_status_column;       // -J
extern int opt_quit_on_intr;        // -K
extern int opt_use_jorpopen;        // -L
extern int opt_long_prompt;         // -m
extern int opt_line_numbers;        // -n
extern int opt_quiet;               // -q
extern int opt_raw_control_chars;   // -r
extern int opt_squeeze_blank_lines; // -s
extern int opt_chop_long_lines;     // -S
extern int opt_underline_special;   // -u
extern int opt_hilite_unread;       // -w
extern int opt_no_init;             // -X
extern int opt_max_forw_scroll;     // -y
extern int opt_window;              // -z
extern int opt_tilde;               // -~
extern int opt_no_keypad;           // --no-keypad
extern int opt_old_bot;             // --old-bot
extern int opt_follow_name;         // --follow-name

// The state that text options keep: -j's target row, -t's tag and -T's
// tags file, and the tab stops of --tabs (explicit columns, entry 0 always
// 0; how many are valid; the interval after the last one).
extern int jump_target_line;
extern std::string start_tag;
extern std::string tags_file_name;
constexpr int OPT_TAB_STOPS_MAX = 32;
extern int tab_stops[OPT_TAB_STOPS_MAX];
extern int tab_stop_count;
extern int tab_interval;
// A "+" command or -p was given at start-up.
extern int start_command_given;

void opt_set_handlers(const OptionHandler (&handlers)[OH_COUNT]);
// Runs the option's handler, if it has one and it was handed over.
void opt_run_handler(const OptionSpec* o, int hook, const char* text);

// Every cell to its default, the text options' state above to its start,
// start hooks run, more mode from JORP_IS_MORE.
void opt_table_init();

// The -e state every quit-at-end decision uses: in more mode the default
// quits at once (2) and -e or -E quit at the second end (1).
int opt_eof_quit_mode();

// OPT_SWITCH ... OPT_ACTION.
int opt_kind(const OptionSpec* o);
// The row of option letter c, also the upper-case letter of a three-way
// option; null when there is none.
const OptionSpec* opt_find_letter(int c);
// How many leading characters of typed match name: the first exactly, the
// others against the name in lower case; with fold, typed may not start in
// lower case and is compared in lower case. -1 when fold refuses the start.
int opt_prefix_len(const char* typed, const char* name, int fold);
// The option whose long name the text at *cursor spells or abbreviates (the
// text may go on after it, past a character that is neither a letter nor
// "-"). On success *cursor moves past the match and *name (when given) is
// the long name matched. An ambiguous abbreviation gives null and sets
// *ambiguous, leaving *cursor and *name; no match gives null, *cursor
// unmoved and *name null.
const OptionSpec* opt_find_long(const char** cursor, const char** name, int* ambiguous);
