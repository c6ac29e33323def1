// Option strings and the run-time option commands. Start-up hands opt_scan
// the JORP (or MORE) variable and then each command-line option; the command
// loop hands opt_change the option and the value the user typed. Values of
// text options and every side effect are the handlers' business; this file
// writes the value cells of the other kinds and reports their state.
#include "options/option_parse.h"

#include <climits>
#include <cstring>
#include <list>
#include <string>

#include "base/process.h"
#include "search/hilite.h"
#include "settings/option_table.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "terminal/repaint.h"
#include "text/charset.h"

std::string every_file_command;

// An integer or text option that ended its string; the next string is its
// value.
static const OptionSpec* opt_pending_row = nullptr;
// Private copies of the strings parsed and of values cut out of them:
// handlers keep pointers into them until the end of the run.
static std::list<std::string> opt_kept;

constexpr size_t OPT_DISPLAY_NAME_MAX = 41;

void opt_parse_init() {
    opt_pending_row = nullptr;
    every_file_command.clear();
    opt_kept.clear();
}

static char* opt_keep(std::string text) {
    opt_kept.push_back(std::move(text));
    return opt_kept.back().data();
}

static bool opt_is_digit(char c) {
    return c >= '0' && c <= '9';
}

[[noreturn]] static void opt_fail(const char* format, MsgArgs args) {
    report_error(format, args);
    quit_program(1);
}

const char* opt_display_name(const OptionSpec* o) {
    static std::string name;
    name = o->letter == OPT_NO_LETTER
               ? std::string("--") + o->long_names[0]
               : std::string("-") + o->letter + " (--" + o->long_names[0] + ")";
    if (name.size() > OPT_DISPLAY_NAME_MAX) name.resize(OPT_DISPLAY_NAME_MAX);
    return name.c_str();
}

const char* opt_letter_name(int c) {
    static std::string name;
    name.assign(1, '-');
    name += cs_byte_repr(c & 0xff);
    return name.c_str();
}

static int opt_number_missing(const char* name, int* error) {
    if (error == nullptr) {
        if (name != nullptr) report_error("Number is required after %s", {name});
        quit_program(1);
    }
    *error = 1;
    return -1;
}

int opt_parse_number(const char** cursor, const char* name, int* error) {
    const char* p = skip_blanks(*cursor);
    bool negative = *p == '-';
    if (negative) p++;
    if (!opt_is_digit(*p)) return opt_number_missing(name, error);
    int n = 0;
    for (; opt_is_digit(*p); p++) {
        int digit = *p - '0';
        n = n > (INT_MAX - digit) / 10 ? INT_MAX : n * 10 + digit;
    }
    *cursor = p;
    if (error != nullptr) *error = 0;
    return negative ? -n : n;
}

int opt_parse_fraction(const char** cursor, const char* name, int* error) {
    const char* p = skip_blanks(*cursor);
    if (!opt_is_digit(*p)) return opt_number_missing(name, error);
    int fraction = 0;
    int scale = FRACTION_SCALE;
    for (; opt_is_digit(*p); p++) {
        if (scale == 1) continue;
        scale /= 10;
        fraction += (*p - '0') * scale;
    }
    *cursor = p;
    if (error != nullptr) *error = 0;
    return fraction;
}

char* opt_parse_text(char* text, const char** value, const char* name, const char* allowed) {
    if (*text == 0) opt_fail("Value is required after %s", {name});
    *value = text;
    for (char* p = text;; p++) {
        if (*p == 0) return p;
        bool ends = *p == '$';
        if (!ends && (allowed == nullptr || std::strchr(allowed, *p))) continue;
        if (ends || *p == ' ' || *p == '\t' || *p == '-') {
            *p = 0;
            return p + 1;
        }
        // The character that ends the value is the next option letter, so
        // the value needs a string of its own.
        *value = opt_keep(std::string(text, p));
        return p;
    }
}

// The value a toggle gives: target (1, or 2 for the upper-case letter of a
// three-way option) unless the value already is the target, then 0.
static int opt_toggled(int from, int target) {
    return from == target ? 0 : target;
}

static int opt_target_state(const OptionSpec* o, int lower) {
    return opt_kind(o) == OPT_THREEWAY && !lower ? 2 : 1;
}

// Applies the option found at start-up, with the rest of the string at p;
// returns where parsing goes on, or null when the option waits for its
// value in the next string.
static char* opt_apply(const OptionSpec* o, char* p, int lower, int use_default, const char* name) {
    const char* text = nullptr;
    int kind = opt_kind(o);
    if (kind == OPT_SWITCH || kind == OPT_THREEWAY) {
        *o->value = use_default ? o->default_value
                                : opt_toggled(o->default_value, opt_target_state(o, lower));
    } else if (kind == OPT_INTEGER || kind == OPT_TEXT) {
        if (*p == 0) {
            opt_pending_row = o;
            return nullptr;
        }
        if (kind == OPT_INTEGER) {
            const char* cursor = p;
            *o->value = opt_parse_number(&cursor, name, nullptr);
            p += cursor - p;
        } else {
            while (*p == ' ')
                p++;
            p = opt_parse_text(p, &text, name, o->texts[1]);
        }
    }
    opt_run_handler(o, HOOK_START, text);
    return p;
}

// "+cmd" runs cmd on the first file, "++cmd" on every file opened.
static char* opt_scan_command(char* p) {
    const char* command = nullptr;
    start_command_given = 1;
    p = opt_parse_text(p, &command, "-+", nullptr);
    if (command[0] == '+') {
        every_file_command = command + 1;
    } else {
        push_back_keys(command);
    }
    return p;
}

static bool opt_is_lower(char c) {
    return c >= 'a' && c <= 'z';
}

static char* opt_scan_long(char* start, int use_default) {
    const char* cursor = start;
    int ambiguous = 0;
    const OptionSpec* o = opt_find_long(&cursor, nullptr, &ambiguous);
    char* p = start + (cursor - start);
    if (o != nullptr && *p == '=') {
        int kind = opt_kind(o);
        if (kind != OPT_INTEGER && kind != OPT_TEXT)
            opt_fail("The %s option should not be followed by =", {start});
        p++;
    } else if (*p != 0 && *p != ' ' && *p != '\t') {
        o = nullptr;
    }
    if (o == nullptr) {
        opt_fail(ambiguous ? "%s is an ambiguous abbreviation (\"jorp --help\" for help)"
                           : "There is no %s option (\"jorp --help\" for help)",
                 {start});
    }
    return opt_apply(o, p, opt_is_lower(*start), use_default, opt_display_name(o));
}

static char* opt_scan_letter(char* p, int use_default) {
    int c = static_cast<unsigned char>(*p);
    const OptionSpec* o;
    if (opt_is_digit(*p)) {
        // "-20" is the window: the digits are the number of -z.
        o = opt_find_letter('z');
    } else {
        p++;
        o = more_mode && c == 'n' ? opt_find_letter('z') : opt_find_letter(c);
    }
    const char* name = opt_letter_name(c);
    if (o == nullptr) opt_fail("There is no %s option (\"jorp --help\" for help)", {name});
    return opt_apply(o, p, opt_is_lower(static_cast<char>(c)) || opt_is_digit(static_cast<char>(c)),
                     use_default, name);
}

// The whole string is the value of the option that ended the one before.
static void opt_take_pending(char* text) {
    const OptionSpec* o = opt_pending_row;
    opt_pending_row = nullptr;
    if (opt_kind(o) == OPT_INTEGER) {
        const char* cursor = text;
        *o->value = opt_parse_number(&cursor, opt_display_name(o), nullptr);
        // -b 32 as two arguments must reach the block cache as -b32 does.
        opt_run_handler(o, HOOK_START, nullptr);
        return;
    }
    opt_run_handler(o, HOOK_START, text);
}

void opt_scan(const char* text) {
    if (text == nullptr) return;
    char* p = opt_keep(text);
    if (opt_pending_row != nullptr) return opt_take_pending(p);
    // After "-+" every letter up to the next plain "-" goes back to its
    // default.
    int use_default = 0;
    while (p != nullptr && *p != 0) {
        if (*p == ' ' || *p == '\t' || *p == '$') {
            p++;
        } else if (*p == '+') {
            p = opt_scan_command(p + 1);
        } else if (*p == '-' && p[1] == '-') {
            p = opt_scan_long(p + 2, use_default);
        } else if (*p == '-') {
            use_default = p[1] == '+';
            p += use_default ? 2 : 1;
        } else {
            p = opt_scan_letter(p, use_default);
        }
    }
}

int opt_pending() {
    return opt_pending_row != nullptr;
}

void opt_report_pending() {
    if (opt_pending_row != nullptr)
        report_error("Value is required after %s", {opt_display_name(opt_pending_row)});
}

int opt_wants_value(const OptionSpec* o) {
    if (o == nullptr || (o->kind_flags & OPT_FIXED)) return 0;
    return opt_kind(o) == OPT_INTEGER || opt_kind(o) == OPT_TEXT;
}

const char* opt_value_prompt(const OptionSpec* o) {
    if (o == nullptr) return "?";
    int kind = opt_kind(o);
    return (kind == OPT_INTEGER || kind == OPT_TEXT) && o->texts[0] != nullptr ? o->texts[0] : "?";
}

// The new value for a change that is not a query; 1 when the mode does not
// apply to the option (reported).
static int opt_change_value(const OptionSpec* o, int lower, const char* value, int mode) {
    int kind = opt_kind(o);
    if (kind == OPT_TEXT && mode != CHANGE_FLIP) {
        report_error("Cannot use \"-+\" or \"--\" for a string option");
        return 1;
    }
    if (kind == OPT_INTEGER && mode == CHANGE_OPPOSITE) {
        report_error("Can't use \"-!\" for a numeric option");
        return 1;
    }
    if (o->value == nullptr) return 0;
    if (mode == CHANGE_DEFAULT) {
        *o->value = o->default_value;
    } else if (kind == OPT_INTEGER) {
        int error = 0;
        int n = opt_parse_number(&value, nullptr, &error);
        if (!error) *o->value = n;
    } else {
        int target = opt_target_state(o, lower);
        *o->value = opt_toggled(mode == CHANGE_FLIP ? *o->value : o->default_value, target);
    }
    return 0;
}

static void opt_report_state(const OptionSpec* o) {
    int kind = opt_kind(o);
    if (kind == OPT_SWITCH || kind == OPT_THREEWAY) report_error("%s", {o->texts[*o->value]});
    if (kind == OPT_INTEGER) report_error(o->texts[1], {*o->value});
}

void opt_change(const OptionSpec* o, int lower, const char* value, int mode) {
    int m = mode & ~CHANGE_QUIET;
    if (o == nullptr) return report_error("No such option");
    if (m == CHANGE_FLIP && (o->kind_flags & OPT_FIXED))
        return report_error("Cannot change the %s option", {opt_display_name(o)});
    if (m == CHANGE_SHOW && (o->kind_flags & OPT_UNSHOWN))
        return report_error("Cannot query the %s option", {opt_display_name(o)});
    if (value == nullptr) value = "";
    int kind = opt_kind(o);
    if ((kind == OPT_INTEGER || kind == OPT_TEXT) && m == CHANGE_FLIP && *value == 0)
        m = CHANGE_SHOW;
    bool hilite = m != CHANGE_SHOW && (o->kind_flags & OPT_HILITE);
    if (m != CHANGE_SHOW) {
        if (hilite) hilite_redraw_screen(0);
        if (opt_change_value(o, lower, value, m) != 0) return;
    }
    opt_run_handler(o, m == CHANGE_SHOW ? HOOK_SHOW : HOOK_CHANGE, value);
    if (hilite) hilite_settings_changed();
    if (!(mode & CHANGE_QUIET)) opt_report_state(o);
    if (m != CHANGE_SHOW && (o->kind_flags & OPT_REDRAW)) repaint_request(REPAINT_SCREEN);
}
