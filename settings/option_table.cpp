// The option table. The row order is part of the behaviour: lookups walk
// the table from the top and the first qualifying row wins.
#include "settings/option_table.h"

#include <string>

#include "base/environment.h"

// Set only by opt_table_init, true when JORP_IS_MORE is set and not empty; opt_eof_quit_mode reads
// it to change what the -e cell means.
int more_mode = 0;
int jump_target_line = 0;
std::string start_tag;
std::string tags_file_name = "tags";
// Starts as the start state that opt_text_state_init restores: only entry 0 (column 0) is valid,
// so tab_stop_count is 1, and every stop after it follows tab_interval, giving columns 8, 16, 24
// and so on.
int tab_stops[OPT_TAB_STOPS_MAX] = {0};
int tab_stop_count = 1;
int tab_interval = 8;
int start_command_given = 0;

// Indexed by OptionHandlerId. Static storage starts every slot null, so opt_run_handler does
// nothing until opt_set_handlers has filled the table.
static OptionHandler opt_handlers[OH_COUNT];

// One row per option reads as the table it is.
// clang-format off
int opt_search_skip_screen, opt_buffers, opt_auto_buffers, opt_clear_screen, opt_dumb,
    opt_quit_at_eof, opt_force, opt_quit_if_one_screen, opt_hilite_search, opt_max_back_scroll,
    opt_ignore_case, opt_status_column, opt_quit_on_intr, opt_use_jorpopen, opt_long_prompt,
    opt_line_numbers, opt_quiet, opt_raw_control_chars, opt_squeeze_blank_lines,
    opt_chop_long_lines, opt_underline_special, opt_hilite_unread, opt_no_init,
    opt_max_forw_scroll, opt_window, opt_tilde, opt_no_keypad, opt_old_bot, opt_follow_name;

// One-letter aliases keep each row on one line. The kind sits in the low bits (OPT_KIND_MASK) and
// the modifiers above it, so a row combines one kind with any modifiers using "|", as in I | K for
// -b.
constexpr int S = OPT_SWITCH, T3 = OPT_THREEWAY, I = OPT_INTEGER, T = OPT_TEXT, A = OPT_ACTION;
constexpr int R = OPT_REDRAW, F = OPT_FIXED, H = OPT_HILITE, U = OPT_UNSHOWN, K = OPT_START_HOOK;

// The default goes into the value cell at init, so -b starts at 64 and -h at -1. Rows with
// OPT_NO_LETTER can be reached only by a long name. The row with letter 0 is the sentinel that
// stops every walk.
const OptionSpec option_table[] = {
    {'a', {"search-skip-screen"}, T3, 2, &opt_search_skip_screen, OH_NONE,
     {"Search includes displayed screen", "Search skips displayed screen",
      "Search includes all of displayed screen"}},
    {'b', {"buffers"}, I | K, 64, &opt_buffers, OH_BUFFERS,
     {"Max buffer space per file (K): ", "Max buffer space per file: %dK"}},
    {'B', {"auto-buffers"}, S, 1, &opt_auto_buffers, OH_NONE,
     {"Don't automatically allocate buffers", "Automatically allocate buffers when needed"}},
    {'c', {"clear-screen"}, T3, 0, &opt_clear_screen, OH_NONE,
     {"Repaint by scrolling from bottom of screen", "Repaint by painting from top of screen",
      "Repaint by painting from top of screen"}},
    {'d', {"dumb"}, S | F, 0, &opt_dumb, OH_NONE,
     {"Assume intelligent terminal", "Assume dumb terminal"}},
    {'D', {"color"}, T | R | U, 0, nullptr, OH_COLOR,
     {"color desc: ", "Ddknsu0123456789."}},
    {'e', {"quit-at-eof"}, T3, 0, &opt_quit_at_eof, OH_NONE,
     {"Don't quit at end-of-file", "Quit at end-of-file", "Quit immediately at end-of-file"}},
    {'f', {"force"}, S, 0, &opt_force, OH_NONE,
     {"Open only regular files", "Open even non-regular files"}},
    {'F', {"quit-if-one-screen"}, S, 0, &opt_quit_if_one_screen, OH_NONE,
     {"Don't quit if end-of-file on first screen", "Quit if end-of-file on first screen"}},
    {'g', {"hilite-search"}, T3 | H, 2, &opt_hilite_search, OH_NONE,
     {"Don't highlight search matches", "Highlight matches for previous search only",
      "Highlight all matches for previous search pattern"}},
    {'h', {"max-back-scroll"}, I, -1, &opt_max_back_scroll, OH_NONE,
     {"Backwards scroll limit: ", "Backwards scroll limit is %d lines"}},
    {'i', {"ignore-case"}, T3 | H, 0, &opt_ignore_case, OH_IGNORE_CASE,
     {"Case is significant in searches", "Ignore case in searches",
      "Ignore case in searches and in patterns"}},
    {'j', {"jump-target"}, T, 0, nullptr, OH_JUMP_TARGET,
     {"Target line: ", "0123456789.-"}},
    {'J', {"status-column"}, S | R, 0, &opt_status_column, OH_NONE,
     {"Don't display a status column", "Display a status column"}},
    {'k', {"jorpkey-file"}, T | F | U, 0, nullptr, OH_KEY_FILE, {}},
    {'K', {"quit-on-intr"}, S, 0, &opt_quit_on_intr, OH_NONE,
     {"Interrupt (ctrl-C) returns to prompt", "Interrupt (ctrl-C) exits jorp"}},
    {'L', {"no-jorpopen"}, S, 1, &opt_use_jorpopen, OH_NONE,
     {"Don't use the JORPOPEN filter", "Use the JORPOPEN filter"}},
    {'m', {"long-prompt"}, T3, 0, &opt_long_prompt, OH_NONE,
     {"Short prompt", "Medium prompt", "Long prompt"}},
    {'n', {"line-numbers"}, T3 | R, 1, &opt_line_numbers, OH_NONE,
     {"Don't use line numbers", "Use line numbers", "Constantly display line numbers"}},
    {'o', {"log-file"}, T, 0, nullptr, OH_LOG_FILE, {"log file: "}},
    {'O', {"LOG-FILE"}, T, 0, nullptr, OH_LOG_FILE_FORCE, {"Log file: "}},
    {'p', {"pattern"}, T | F | U, 0, nullptr, OH_PATTERN, {}},
    {'P', {"prompt"}, T, 0, nullptr, OH_PROMPT, {"prompt: "}},
    {'q', {"quiet", "silent"}, T3, 0, &opt_quiet, OH_NONE,
     {"Ring the bell for errors AND at eof/bof", "Ring the bell for errors but not at eof/bof",
      "Never ring the bell"}},
    {'r', {"raw-control-chars"}, T3 | R, 0, &opt_raw_control_chars, OH_NONE,
     {"Display control characters as ^X", "Display control characters directly",
      "Display control characters directly, processing ANSI sequences"}},
    {'s', {"squeeze-blank-lines"}, S | R, 0, &opt_squeeze_blank_lines, OH_NONE,
     {"Display all blank lines", "Squeeze multiple blank lines"}},
    {'S', {"chop-long-lines"}, S | R, 0, &opt_chop_long_lines, OH_NONE,
     {"Fold long lines", "Chop long lines"}},
    {'t', {"tag"}, T | U, 0, nullptr, OH_TAG, {"tag: "}},
    {'T', {"tag-file"}, T, 0, nullptr, OH_TAG_FILE, {"tags file: "}},
    {'u', {"underline-special"}, T3 | R, 0, &opt_underline_special, OH_NONE,
     {"Display underlined text in underline mode", "Backspaces cause overstrike",
      "Print backspace as ^H"}},
    {'V', {"version"}, A, 0, nullptr, OH_VERSION, {}},
    {'w', {"hilite-unread"}, T3 | R, 0, &opt_hilite_unread, OH_NONE,
     {"Don't highlight first unread line", "Highlight first unread line after forward-screen",
      "Highlight first unread line after any forward movement"}},
    {'x', {"tabs"}, T | R, 0, nullptr, OH_TABS, {"Tab stops: ", "0123456789,"}},
    {'X', {"no-init"}, S | F, 0, &opt_no_init, OH_NONE,
     {"Send init/deinit strings to terminal", "Don't use init/deinit strings"}},
    {'y', {"max-forw-scroll"}, I, -1, &opt_max_forw_scroll, OH_NONE,
     {"Forward scroll limit: ", "Forward scroll limit is %d lines"}},
    {'z', {"window"}, I, -1, &opt_window, OH_NONE,
     {"Scroll window size: ", "Scroll window size is %d lines"}},
    {'"', {"quotes"}, T, 0, nullptr, OH_QUOTES, {"quotes: "}},
    {'~', {"tilde"}, S | R, 1, &opt_tilde, OH_NONE,
     {"Don't show tildes after end of file", "Show tildes after end of file"}},
    {'?', {"help"}, A, 0, nullptr, OH_HELP, {}},
    {'#', {"shift"}, T, 0, nullptr, OH_SHIFT,
     {"Horizontal shift: ", "0123456789."}},
    {OPT_NO_LETTER, {"no-keypad"}, S | F, 0, &opt_no_keypad, OH_NONE,
     {"Use keypad mode", "Don't use keypad mode"}},
    {OPT_NO_LETTER, {"old-bot"}, S, 0, &opt_old_bot, OH_NONE,
     {"Use new bottom of screen behavior", "Use old bottom of screen behavior"}},
    {OPT_NO_LETTER, {"follow-name"}, S, 0, &opt_follow_name, OH_NONE,
     {"F command follows file descriptor", "F command follows file name"}},
    {0, {}, 0, 0, nullptr, OH_NONE, {}},
};
// clang-format on

// The state text options keep, as before any option was given.
static void opt_text_state_init() {
    // Repeats the initial values of the definitions above, so a second opt_table_init also returns
    // the text options to their start.
    jump_target_line = 0;
    start_tag.clear();
    tags_file_name = "tags";
    for (int& stop : tab_stops)
        stop = 0;
    tab_stop_count = 1;
    tab_interval = 8;
    start_command_given = 0;
}

void opt_table_init() {
    const char* is_more = env_var_value("JORP_IS_MORE");
    more_mode = is_more != nullptr && *is_more != 0;
    opt_text_state_init();
    // Each cell gets its default before that row's start hook runs, so the -b handler already sees
    // 64 in opt_buffers. The hook reaches a handler only if opt_set_handlers ran before this.
    for (const OptionSpec* o = option_table; o->letter != 0; o++) {
        if (o->value) *o->value = o->default_value;
        if (o->kind_flags & OPT_START_HOOK) opt_run_handler(o, HOOK_START, nullptr);
    }
}

int opt_eof_quit_mode() {
    // In more mode the sense is remapped. For example, a cell of 0 (no -e) gives 2, quitting at
    // once, and a cell of 1 or 2 gives 1.
    if (!more_mode) return opt_quit_at_eof;
    return opt_quit_at_eof == 0 ? 2 : 1;
}

// Copies the function pointers, so the caller's array need not outlive this call.
void opt_set_handlers(const OptionHandler (&handlers)[OH_COUNT]) {
    for (int i = 0; i < OH_COUNT; i++)
        opt_handlers[i] = handlers[i];
}

void opt_run_handler(const OptionSpec* o, int hook, const char* text) {
    OptionHandler handler = opt_handlers[o->handler];
    if (handler) handler(hook, text);
}

int opt_kind(const OptionSpec* o) {
    return o->kind_flags & OPT_KIND_MASK;
}

const OptionSpec* opt_find_letter(int c) {
    for (const OptionSpec* o = option_table; o->letter != 0; o++) {
        // ^A typed after "-" is no name of the options without a letter.
        if (o->letter == OPT_NO_LETTER) continue;
        if (o->letter == c) return o;
        // Subtracting 32 turns an ASCII lower-case letter into its upper-case form. So 'E' finds
        // the -e row, and 'Q' finds the -q row, because both are three-way. 'D' is not matched
        // this way: -d is a switch, and 'D' has its own row.
        if (opt_kind(o) == OPT_THREEWAY && o->letter - 32 == c) return o;
    }
    return nullptr;
}

static bool opt_is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
static bool opt_is_lower(char c) {
    return c >= 'a' && c <= 'z';
}
static char opt_lowered(char c) {
    return opt_is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// The loop runs only over name's characters. The terminator of typed never equals a name
// character, so it ends the match there.
int opt_prefix_len(const char* typed, const char* name, int fold) {
    int i = 0;
    for (; name[i] != 0; i++) {
        char t = typed[i];
        if (fold) {
            // A folded comparison refuses typed text that starts in lower case, so a lower-case
            // word is matched only exactly.
            if (i == 0 && opt_is_lower(t)) return -1;
            t = opt_lowered(t);
        }
        // Only the name's first character keeps its case. This separates "log-file" from
        // "LOG-FILE": typed "log-file" gives 0 against "LOG-FILE" but 8 against "log-file", and
        // typed "Log-file" gives 8 against "LOG-FILE".
        char n = i > 0 ? opt_lowered(name[i]) : name[i];
        if (t != n) break;
    }
    return i;
}

namespace {
// The best long-name match so far while the table is walked.
struct OptLongMatch {
    // The number of typed characters matched by row and name.
    int length = 0;
    // True when the typed text spelled the whole name rather than abbreviating it.
    bool exact = false;
    bool ambiguous = false;
    const OptionSpec* row = nullptr;
    const char* name = nullptr;
};
} // namespace

// One comparison of the typed text with one name; false when the name does
// not fit the typed word at all.
static bool opt_try_name(const char* typed, const OptionSpec* o, const char* name, int fold,
                         OptLongMatch* best) {
    int len = opt_prefix_len(typed, name, fold);
    // If 0 or -1 is returned, not even the first character fits.
    if (len <= 0) return false;
    char after = typed[len];
    // The match must end the typed word. Typed "quit" against "quit-at-eof" gives 4 and is
    // accepted, since the next character is the terminator. Typed "quiet" gives 3, but 'e'
    // follows, so it is refused. Typed "log-file=x" is accepted with 8.
    if (opt_is_lower(after) || opt_is_upper(after) || after == '-') return false;
    // A tie with an abbreviation is ambiguous. For example, typed "c" gives 1 against
    // "clear-screen" and then 1 against "color". A tie with an exact name keeps that name, and
    // shorter matches are ignored.
    if (len == best->length && !best->exact) {
        best->ambiguous = true;
    } else if (len > best->length) {
        *best = OptLongMatch{len, name[len] == 0, false, o, name};
    }
    return true;
}

const OptionSpec* opt_find_long(const char** cursor, const char** name, int* ambiguous) {
    OptLongMatch best;
    for (const OptionSpec* o = option_table; o->letter != 0; o++) {
        for (const char* const* n = o->long_names; *n != nullptr; n++) {
            // A three-way name is also tried folded: its upper-case spelling
            // selects the upper-case letter.
            if (opt_try_name(*cursor, o, *n, 0, &best) && opt_kind(o) != OPT_THREEWAY) continue;
            opt_try_name(*cursor, o, *n, 1, &best);
        }
    }
    // A tie is forgotten if a longer match comes later, because the replacing match clears the
    // ambiguous flag. So only a tie at the final best length is reported.
    if (best.ambiguous) {
        if (ambiguous) *ambiguous = 1;
        return nullptr;
    }
    if (name) *name = best.name;
    *cursor += best.length;
    return best.row;
}
