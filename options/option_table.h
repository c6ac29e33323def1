#pragma once
// The option table: every option's letter, long names, kind, default, value
// cell, handler and texts. Other modules read the value cells directly, at
// each use, so a change takes effect at once.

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

// One row. Text and action options have no value cell: their handlers
// keep their state.
struct OptionSpec {
    char letter;
    const char* long_names[3]; // null-terminated, in lookup order
    int kind_flags;
    int default_value;
    int* value;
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

// Every cell to its default, start hooks run, more mode from JORP_IS_MORE.
void opt_table_init();

// The handler of the row with this letter, set once at start-up by the
// option handlers (they sit above the table) before opt_table_init.
void opt_set_handler(char letter, OptionHandler handler);
// The row's handler, or null.
OptionHandler opt_handler(const OptionSpec* o);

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

// The -e state every quit-at-end decision uses: in more mode the default
// quits at once (2) and -e or -E quit at the second end (1).
int opt_eof_quit_mode();
// Rows a window command moves by default: -z when above 0, else the screen
// height plus -z (the default -1 gives one row fewer than the screen).
int opt_window_lines();
