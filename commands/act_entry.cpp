// The commands typed on the bottom row: searches and the filter, a number,
// the "+" command, examine, shell commands and pipes, brackets and marks.
#include <climits>
#include <string>

#include "base/process.h"
#include "commands/actions.h"
#include "commands/cmdline.h"
#include "commands/command_loop.h"
#include "commands/history.h"
#include "commands/key_tables.h"
#include "commands/multi_file_search.h"
#include "commands/open_file.h"
#include "input/buffer.h"
#include "input/file_names.h"
#include "navigation/brackets.h"
#include "navigation/marks.h"
#include "navigation/shell.h"
#include "navigation/tags.h"
#include "options/option_parse.h"
#include "search/filter.h"
#include "search/hilite.h"
#include "search/pattern.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"

int pipe_mark_letter = '.';
static std::string en_last_shell_command;

void actions_init() {
    pipe_mark_letter = '.';
    en_last_shell_command.clear();
}

static int en_count() {
    if (cmd_count < 1) return 1;
    return cmd_count > INT_MAX ? INT_MAX : static_cast<int>(cmd_count);
}

// ---- searches ----

struct EnModifierWord {
    int bit;
    const char* word;
};

static const EnModifierWord EN_MODIFIER_WORDS[] = {
    {SEARCH_NON_MATCHING, "Non-match "}, {SEARCH_FIRST_FILE, "First-file "},
    {SEARCH_PAST_EOF, "EOF-ignore "},    {SEARCH_KEEP_POS, "Keep-pos "},
    {SEARCH_NO_REGEX, "Regex-off "},
};

void show_search_prompt() {
    if (search_flags & SEARCH_FILTER)
        pending_command = ACT_FILTER;
    else
        pending_command = (search_flags & SEARCH_FORWARD) ? ACT_SEARCH_FORW : ACT_SEARCH_BACK;
    con_lower_left();
    con_clear_eol();
    cmdline_reset_column();
    std::string prompt;
    for (const EnModifierWord& m : EN_MODIFIER_WORDS)
        if (search_flags & m.bit) prompt += m.word;
    if (search_flags & SEARCH_FILTER)
        prompt += "&/";
    else
        prompt += (search_flags & SEARCH_FORWARD) ? "/" : "?";
    cmdline_put_prompt(prompt.c_str());
    cmdline_set_history(search_history, 0);
}

static void en_search_start(int flags) {
    search_flags = flags;
    show_search_prompt();
}

void act_search_forw(int, const unsigned char*) {
    en_search_start(SEARCH_FORWARD);
}
void act_search_back(int, const unsigned char*) {
    en_search_start(SEARCH_BACKWARD);
}
void act_filter(int, const unsigned char*) {
    en_search_start(SEARCH_FILTER | SEARCH_FORWARD);
}

// n and ESC n: the last search once more. The prompt is shown (and cleared
// at once) only so that its state is the search's.
static void en_search_again() {
    show_search_prompt();
    pending_command = 0;
    clear_for_action();
    multi_file_search(&search_flags, nullptr, en_count());
}

void act_search_again(int, const unsigned char*) {
    en_search_again();
}

void act_search_again_all(int, const unsigned char*) {
    search_flags |= SEARCH_PAST_EOF;
    en_search_again();
}

// N and ESC N: the other way this once; a later n keeps the direction.
static void en_search_reverse(int extra) {
    int saved = search_flags;
    int direction = (search_flags & SEARCH_FORWARD) ? SEARCH_BACKWARD : SEARCH_FORWARD;
    search_flags = (search_flags & ~(SEARCH_FORWARD | SEARCH_BACKWARD)) | direction | extra;
    en_search_again();
    search_flags = saved;
}

void act_search_reverse(int, const unsigned char*) {
    en_search_reverse(0);
}
void act_search_reverse_all(int, const unsigned char*) {
    en_search_reverse(SEARCH_PAST_EOF);
}
void act_hilite_toggle(int, const unsigned char*) {
    hilite_toggle();
}

void run_search(const char* text) {
    multi_file_search(&search_flags, text, en_count());
}

// The filter keeps the flipped flag, so that the next & starts from it.
void run_filter(const char* text) {
    search_flags ^= SEARCH_NON_MATCHING;
    filter_install(text, search_flags);
}

// ---- numbers and the "+" command ----

void act_number(int, const unsigned char*) {
    start_pending(ACT_NUMBER, ":", nullptr, CMDLINE_QUIT_ON_ERASE);
}

void act_start_cmd(int, const unsigned char*) {
    start_pending(ACT_START_CMD, "+", nullptr, 0);
}

void run_start_cmd(const char* text) {
    while (*text == ' ' || *text == '+')
        text++;
    every_file_command = text;
}

// ---- examine, shell and pipe ----

static bool en_refused() {
    if (!secure_mode) return false;
    report_error("Command not available");
    return true;
}

void act_examine(int, const unsigned char*) {
    if (!en_refused()) start_pending(ACT_EXAMINE, "Examine: ", examine_history, 0);
}

void run_examine(const char* text) {
    if (secure_mode) return;
    open_name_list(text);
    tags_reset();
}

void act_shell(int, const unsigned char*) {
    if (!en_refused()) start_pending(ACT_SHELL, "!", shell_history, 0);
}

// "!!" runs the last command again; anything else becomes the last one,
// with "%" and "#" as the current and previous file (its wildcards are the
// shell's).
void run_shell(const char* text) {
    if (secure_mode) return;
    if (text[0] != '!') {
        std::string command;
        if (!expand_percent_command(text, &command)) {
            report_error(SHELL_NAME_REFUSED);
            return;
        }
        en_last_shell_command = command;
    }
    run_shell_command(en_last_shell_command.c_str(), "!done");
}

static bool en_ends_mark_prompt(int key) {
    return key == erase_key || key == erase_key2 || key == kill_line_key;
}

void act_pipe(int, const unsigned char*) {
    if (en_refused()) return;
    start_pending(ACT_PIPE, "|mark: ", nullptr, 0);
    int m;
    if (!pending_next_key(&m) || en_ends_mark_prompt(m)) {
        pending_command = 0;
        return;
    }
    if (m == '\r' || m == '\n') m = '.';
    if (mark_is_bad(m)) {
        pending_command = 0;
        return;
    }
    pipe_mark_letter = m;
    start_pending(ACT_PIPE, "!", shell_history, 0);
}

void run_pipe(const char* text) {
    if (secure_mode) return;
    if (pipe_command(pipe_mark_letter, text) == 0) report_error("|done");
}

// ---- brackets and marks ----

// With { ( [ } ) ] the binding's string has pushed back both characters.
void act_bracket_forw(int, const unsigned char*) {
    start_pending(ACT_BRACKET_FORW, "Brackets: ", nullptr, 0);
}
void act_bracket_back(int, const unsigned char*) {
    start_pending(ACT_BRACKET_BACK, "Brackets: ", nullptr, 0);
}

void run_bracket(const char* text) {
    if (pending_command == ACT_BRACKET_FORW)
        bracket_match(text[0], text[1], 1, en_count());
    else
        bracket_match(text[1], text[0], 0, en_count());
}

// The letter typed after a mark command; 0 when the command ends without one.
static int en_mark_letter(int kind, const char* prompt) {
    start_pending(kind, prompt, nullptr, 0);
    int m;
    bool got = pending_next_key(&m);
    pending_command = 0;
    if (!got || en_ends_mark_prompt(m) || m == '\r' || m == '\n') return 0;
    return m;
}

void act_mark_set(int, const unsigned char*) {
    if (in_flags() & IN_HELP) return;
    int m = en_mark_letter(ACT_MARK_SET, "mark: ");
    if (m != 0) mark_set(m);
}

void act_goto_mark(int, const unsigned char*) {
    int m = en_mark_letter(ACT_GOTO_MARK, "goto mark: ");
    if (m == 0) return;
    clear_for_action();
    mark_goto(m);
}
