// The option command ("-" and "_"): its modifiers, the option chosen by
// letter or by long name (completed as soon as the typed part is unique),
// and the value typed for it.
#include <string>

#include "commands/actions.h"
#include "commands/cmdline.h"
#include "commands/command_loop.h"
#include "commands/key_tables.h"
#include "options/option_parse.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"

int option_change_mode = CHANGE_FLIP;
int option_by_name = 0;
const OptionSpec* option_chosen = nullptr;
int option_lowercase = 0;

static int op_base_mode() {
    return option_change_mode & ~CHANGE_QUIET;
}
static bool op_is_lower(int c) {
    return c >= 'a' && c <= 'z';
}
static bool op_is_erase(int c) {
    return c == erase_key || c == erase_key2 || c == kill_line_key;
}

void show_option_prompt() {
    pending_command = ACT_OPTION_TOGGLE;
    con_lower_left();
    con_clear_eol();
    cmdline_reset_column();
    int base = op_base_mode();
    std::string prompt(1, base != CHANGE_SHOW ? '-' : '_');
    if (option_by_name) prompt += prompt[0];
    if (option_change_mode & CHANGE_QUIET) prompt += "(P)";
    if (base == CHANGE_DEFAULT) prompt += "+";
    if (base == CHANGE_OPPOSITE) prompt += "!";
    cmdline_put_prompt(prompt.c_str());
    cmdline_set_history(nullptr, 0);
}

static void op_start(int mode) {
    option_change_mode = mode;
    option_by_name = 0;
    show_option_prompt();
}

void act_option_toggle(int, const unsigned char*) {
    op_start(CHANGE_FLIP);
}
void act_option_show(int, const unsigned char*) {
    op_start(CHANGE_SHOW);
}

// The command ends; the next pass draws the prompt again.
static int op_end() {
    pending_command = 0;
    return 0;
}

// An option is chosen: its value is asked for, or it changes at once.
static int op_chosen(int lower) {
    option_lowercase = lower;
    if (op_base_mode() == CHANGE_FLIP && opt_wants_value(option_chosen)) {
        start_pending(ACT_OPTION_TOGGLE, opt_value_prompt(option_chosen), nullptr, 0);
        return 1;
    }
    opt_change(option_chosen, lower, "", option_change_mode);
    option_chosen = nullptr;
    return op_end();
}

// "!", "+", ^P and "-" before the option: 1 when key was one of them.
static int op_modifier(int key) {
    int base = op_base_mode();
    if (base == CHANGE_SHOW) {
        if (key != '_') return 0;
        option_by_name = 1;
    } else if (key == '!') {
        option_change_mode = base == CHANGE_OPPOSITE ? CHANGE_FLIP : CHANGE_OPPOSITE;
    } else if (key == '+') {
        option_change_mode = base == CHANGE_DEFAULT ? CHANGE_FLIP : CHANGE_DEFAULT;
    } else if (key == 16) {
        option_change_mode ^= CHANGE_QUIET;
    } else if (key == '-') {
        option_by_name = 1;
    } else {
        return 0;
    }
    show_option_prompt();
    return 1;
}

// The long name typed so far picks one option: the line shows its whole
// name, in the case the user began it with.
static int op_complete_name() {
    const char* cursor = cmdline_text();
    const char* name = nullptr;
    int ambiguous = 0;
    const OptionSpec* o = opt_find_long(&cursor, &name, &ambiguous);
    if (o == nullptr || ambiguous || name == nullptr) return 1;
    option_chosen = o;
    cmdline_reset();
    show_option_prompt();
    for (const char* p = name; *p; p++) {
        int c = static_cast<unsigned char>(*p);
        if (!option_lowercase && op_is_lower(c)) c -= 'a' - 'A';
        if (cmdline_key(c) != CMDLINE_OK) return op_end();
    }
    return 1;
}

static int op_long_name_key(int key) {
    if (key == '\r' || key == '\n') {
        if (option_chosen == nullptr) {
            report_error("There is no --%s option", {cmdline_text()});
            return op_end();
        }
        option_by_name = 0;
        cmdline_reset();
        return op_chosen(option_lowercase);
    }
    if (option_chosen != nullptr) return op_is_erase(key) ? op_end() : 1;
    if (cmdline_key(key) == CMDLINE_QUIT) return op_end();
    option_lowercase = op_is_lower(static_cast<unsigned char>(cmdline_text()[0]));
    return op_complete_name();
}

int option_key(int key) {
    if (option_chosen == nullptr && cmdline_length() == 0 && op_modifier(key)) return 1;
    if (option_by_name) return op_long_name_key(key);
    if (op_is_erase(key) || option_chosen != nullptr) return pending_text_key(key);
    option_chosen = opt_find_letter(key);
    if (option_chosen == nullptr) {
        report_error("There is no %s option", {opt_letter_name(key)});
        return op_end();
    }
    return op_chosen(op_is_lower(key));
}

void run_option(const char* text) {
    opt_change(option_chosen, option_lowercase, text, option_change_mode);
    option_chosen = nullptr;
}
