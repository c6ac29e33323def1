// Handlers of the options whose value is more than a number: colours, the
// jump target and shift step (lines and columns, or millionths of the
// screen), tab stops, quotes, log file, tags, prompts, start-up pattern,
// version and help. Each checks its text, keeps the result here or in the
// module that owns it, and reports what is wrong without changing anything.
#include "options/option_handlers.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/process.h"
#include "base/version.h"
#include "display/jump.h"
#include "input/buffer.h"
#include "input/file_names.h"
#include "input/log_file.h"
#include "navigation/tags.h"
#include "options/option_parse.h"
#include "platform/fd_io.h"
#include "search/search.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"

constexpr const char* OPT_VERSION = JORP_VERSION;

// -1 while the jump target was given as a line number; otherwise the fraction of the screen
// height, in units of FRACTION_SCALE, from which jump_target_line is recomputed.
int jump_target_fraction = -1;
int shift_columns = 0;
// Same rule for -#: -1 when shift_columns was given directly, else the fraction of the screen
// width that shift_columns follows.
int shift_fraction = -1;

// Copied whole by opt_set_hooks; a handler whose hook is still null returns without doing
// anything.
static OptionHooks opt_hooks;

void opt_set_hooks(const OptionHooks& hooks) {
    opt_hooks = hooks;
}

// Back to places given as numbers: a zero shift, and no fraction for either place, so a resize
// changes neither.
void opt_handlers_init() {
    jump_target_fraction = -1;
    shift_columns = 0;
    shift_fraction = -1;
}

// Both a start-up value and a later change reach the buffer module; asking to show the option does
// nothing here.
static void opt_buffers_handler(int hook, const char*) {
    if (hook == HOOK_START || hook == HOOK_CHANGE) in_set_max_blocks(opt_buffers);
}

// "7.4" gives fg 7 and bg 4; without a "." the bg is color_normal's. A missing number leaves both
// outputs untouched, but trailing text such as "3x" is reported and the pair (3, normal bg) is
// still stored.
void color_pair_parse(const char* text, int* fg, int* bg) {
    int error = 0;
    int new_fg = opt_parse_number(&text, nullptr, &error);
    if (error) return report_error("Missing fg color in -D");
    int new_bg = color_normal.bg;
    if (*text == '.') {
        text++;
        new_bg = opt_parse_number(&text, nullptr, &error);
        if (error) return report_error("Missing bg color in -D");
    }
    // The pair is taken all the same.
    if (*text != 0) report_error("Extra characters at end of -D option");
    *fg = new_fg;
    *bg = new_bg;
}

namespace {
// One -D letter and the colour pair it writes into.
struct OptColorTarget {
    char selector;
    ColorPair* pair;
};
} // namespace

static const OptColorTarget OPT_COLOR_TARGETS[] = {
    {'n', &color_normal}, {'d', &color_bold},     {'u', &color_underline},
    {'k', &color_blink},  {'s', &color_standout},
};

// The first character picks the pair and the rest is its colours, so "u1.0" sets underline to fg
// 1, bg 0; a letter not in the table is reported and changes nothing.
static void opt_color_handler(int hook, const char* text) {
    if (hook == HOOK_SHOW) return;
    for (const OptColorTarget& t : OPT_COLOR_TARGETS) {
        if (t.selector != text[0]) continue;
        color_pair_parse(text + 1, &t.pair->fg, &t.pair->bg);
        if (hook == HOOK_CHANGE) {
            // The new colours reach the screen at once, not at the next
            // attribute change.
            con_attr_on(CA_STANDOUT);
            con_attr_off();
        }
        return;
    }
    report_error("-D must be followed by n, d, u, k or s");
}

// Only a change at run time is passed on to the search module.
static void opt_ignore_case_handler(int hook, const char*) {
    if (hook == HOOK_CHANGE) search_case_changed();
}

namespace {
// -j and -#: a place on the screen as a number or as a fraction of the
// screen's size.
struct OptScreenPlace {
    // The option letter, the number and fraction it sets, the screen dimension the fraction
    // scales, and its messages; show_number formats the value with %d, show_fraction the fraction
    // text with %s.
    const char* name;
    int* value;
    int* fraction;
    const int* size;
    const char* bad_fraction;
    const char* bad_number;
    const char* show_number;
    const char* show_fraction;
};
} // namespace

// -j: jump_target_line, as a fraction of screen_height.
static const OptScreenPlace OPT_JUMP_TARGET = {"j",
                                               &jump_target_line,
                                               &jump_target_fraction,
                                               &screen_height,
                                               "Invalid line fraction",
                                               "Invalid line number",
                                               "Position target at screen line %d",
                                               "Position target at screen position %s"};
// -#: shift_columns, as a fraction of screen_width.
static const OptScreenPlace OPT_SHIFT = {"#",
                                         &shift_columns,
                                         &shift_fraction,
                                         &screen_width,
                                         "Invalid column fraction",
                                         "Invalid column number",
                                         "Horizontal shift %d columns",
                                         "Horizontal shift %s of screen width"};

// ".5" for a half, ".25" for a quarter, ".0" for nothing.
static std::string opt_fraction_text(int fraction) {
    char text[16];
    // Six digits, then trailing zeros are trimmed while more than ".d" is left: 500000 prints
    // ".500000" and becomes ".5"; 0 stays ".0".
    std::snprintf(text, sizeof text, ".%06d", fraction);
    std::string shown = text;
    while (shown.size() > 2 && shown.back() == '0')
        shown.pop_back();
    return shown;
}

// A place given as a fraction keeps its fraction of a screen whose size
// changed.
static void opt_screen_place_follow(const OptScreenPlace& place) {
    // The product is taken in 64 bits before dividing, and the quotient is truncated: half of
    // FRACTION_SCALE on a 40-line screen gives 20.
    if (*place.fraction >= 0)
        *place.value = static_cast<int>(int64_t{*place.fraction} * *place.size / FRACTION_SCALE);
}

// Only places given as fractions move; numbers given directly are kept.
void opt_screen_resized() {
    opt_screen_place_follow(OPT_JUMP_TARGET);
    opt_screen_place_follow(OPT_SHIFT);
}

// A leading "." means a fraction, anything else a number. Showing reports whichever form is
// stored.
static void opt_screen_place(const OptScreenPlace& place, int hook, const char* text) {
    if (hook == HOOK_SHOW) {
        if (*place.fraction < 0) return report_error(place.show_number, {*place.value});
        return report_error(place.show_fraction, {opt_fraction_text(*place.fraction)});
    }
    int error = 0;
    if (text[0] == '.') {
        text++;
        *place.fraction = opt_parse_fraction(&text, place.name, &error);
        if (error) {
            *place.fraction = -1;
            return report_error(place.bad_fraction);
        }
        // The value follows the current screen size at once, not only at the next resize.
        opt_screen_place_follow(place);
        return;
    }
    // A plain number also clears the fraction, so later resizes leave it alone.
    int n = opt_parse_number(&text, place.name, &error);
    if (error) return report_error(place.bad_number);
    *place.value = n;
    *place.fraction = -1;
}

static void opt_jump_target_handler(int hook, const char* text) {
    opt_screen_place(OPT_JUMP_TARGET, hook, text);
}

static void opt_shift_handler(int hook, const char* text) {
    opt_screen_place(OPT_SHIFT, hook, text);
}

// Acts only at start-up and only with a registered reader; a nonzero result from the reader is
// reported.
static void opt_key_file_handler(int hook, const char* text) {
    if (hook != HOOK_START || opt_hooks.read_key_file == nullptr) return;
    if (opt_hooks.read_key_file(text, 0) != 0)
        report_error("Cannot use jorpkey file \"%s\"", {text});
}

// A raw name is stored in the form the shell reads back unchanged, as every
// stored file name is.
static std::string opt_quoted(const char* name) {
    // When quote_for_shell fails, the raw name is kept unquoted.
    std::string quoted;
    return quote_for_shell(name, &quoted) ? quoted : std::string(name);
}

static void opt_log_file_change(const char* text) {
    // A log can be started later only on input that cannot be seeked, and only once; the name is
    // stripped of leading blanks and expanded, the file opened, then log_sync is called.
    if (in_flags() & IN_SEEKABLE) return report_error("Input is not a pipe");
    if (log_fd >= 0) return report_error("Log file is already in use");
    log_name = expand_names(skip_blanks(text));
    logfile_open(log_name.c_str());
    log_sync();
}

static void opt_log_file_handler(int hook, const char* text) {
    // Secure mode refuses every hook, even showing. At start-up the quoted name is only stored.
    if (secure_mode) return report_error("log file support is not available");
    if (hook == HOOK_START) {
        log_name = opt_quoted(text);
    } else if (hook == HOOK_SHOW) {
        if (log_fd < 0) return report_error("No log file");
        report_error("Log file \"%s\"", {unquote_from_shell(log_name.c_str())});
    } else {
        opt_log_file_change(text);
    }
}

static void opt_log_file_force_handler(int hook, const char* text) {
    // The overwrite flag is set before delegating, so it is set even when secure mode then
    // refuses.
    log_force_overwrite = 1;
    opt_log_file_handler(hook, text);
}

static void opt_pattern_handler(int hook, const char* text) {
    if (hook != HOOK_START) return;
    // Only at start-up. In more_mode just the text is queued; otherwise "/" is read before it,
    // making it a search.
    start_command_given = 1;
    // Keys pushed last are read first: the "/" goes in front of the text.
    push_back_keys(text);
    if (!more_mode) push_back_keys("/");
}

namespace {
// A prompt letter and the template slot it selects.
struct OptPromptSelector {
    char selector;
    int which;
};
} // namespace

static const OptPromptSelector OPT_PROMPT_SELECTORS[] = {
    {'s', OPT_PROMPT_SHORT},  {'m', OPT_PROMPT_MEDIUM}, {'M', OPT_PROMPT_LONG},
    {'=', OPT_PROMPT_STATUS}, {'h', OPT_PROMPT_HELP},   {'w', OPT_PROMPT_WAIT},
};

// Showing reports the template chosen by opt_long_prompt. Otherwise a known first letter picks the
// slot and is dropped: "mfoo" sets the medium prompt to "foo", while "xfoo" sets the short prompt
// to "xfoo". A null slot is ignored.
static void opt_prompt_handler(int hook, const char* text) {
    if (opt_hooks.prompt_template == nullptr) return;
    if (hook == HOOK_SHOW) {
        std::string* shown = opt_hooks.prompt_template(opt_long_prompt);
        if (shown != nullptr) report_error("%s", {*shown});
        return;
    }
    int which = OPT_PROMPT_SHORT;
    for (const OptPromptSelector& s : OPT_PROMPT_SELECTORS) {
        if (s.selector != text[0]) continue;
        which = s.which;
        text++;
        break;
    }
    std::string* slot = opt_hooks.prompt_template(which);
    if (slot != nullptr) *slot = text;
}

static void opt_tag_change(const char* text) {
    // The current file is held before the tag's file is opened, so that a failed open or locate
    // can hand it back through recover_after_failure; on success it is released and the view jumps
    // to the match at jump_target_line.
    if (secure_mode) return report_error("tags support is not available");
    if (opt_hooks.hold_current == nullptr) return;
    tags_lookup(skip_blanks(text));
    FileEntry* held = opt_hooks.hold_current();
    FilePos pos = NO_POS;
    if (tag_open_file() == 0) pos = tag_locate();
    if (pos == NO_POS) return opt_hooks.recover_after_failure(held);
    opt_hooks.release_entry(held);
    jp_jump_to(pos, jump_target_line);
}

static void opt_tag_handler(int hook, const char* text) {
    // Start-up only records the tag; a change looks it up at once; showing does nothing.
    if (hook == HOOK_START) start_tag = text;
    if (hook == HOOK_CHANGE) opt_tag_change(text);
}

static void opt_tag_file_handler(int hook, const char* text) {
    // At start-up the raw argument is stored quoted, while a later change is blank-stripped and
    // passed through expand_names; showing reports the name unquoted.
    if (hook == HOOK_START) tags_file_name = opt_quoted(text);
    if (hook == HOOK_SHOW)
        report_error("Tags file \"%s\"", {unquote_from_shell(tags_file_name.c_str())});
    if (hook == HOOK_CHANGE) tags_file_name = expand_names(skip_blanks(text));
}

static void opt_version_handler(int hook, const char*) {
    // Outside start-up it only reports. At start-up it writes to descriptor 1 and quits with
    // status 0.
    if (hook != HOOK_START) return report_error("jorp %s", {OPT_VERSION});
    // Straight to standard output, whatever it is: "jorp -V | cat" prints
    // the version too, and nothing else touches the terminal.
    std::string line = std::string("jorp ") + OPT_VERSION + "\n";
    fd_write_all(1, line.data(), line.size());
    quit_program(0);
}

// The tab stops of text, or 1 when it names none (the old ones stay).
static int opt_tabs_parse(const char* text) {
    // stops[0] is a 0 sentinel and n counts it. A stop is kept only when it parses and exceeds the
    // previous one: "4,8,10" gives {0,4,8,10}, n 4, interval 2; "8" gives {0,8}, interval 8.
    // Reading ends at a missing comma or at OPT_TAB_STOPS_MAX entries.
    int stops[OPT_TAB_STOPS_MAX] = {0};
    int n = 1;
    for (;;) {
        int error = 0;
        int stop = opt_parse_number(&text, nullptr, &error);
        if (!error && stop > stops[n - 1]) stops[n++] = stop;
        text = skip_blanks(text);
        if (*text != ',') {
            if (n == 1) return 1;
            break;
        }
        if (n > OPT_TAB_STOPS_MAX - 1) break;
        text++;
    }
    std::memcpy(tab_stops, stops, sizeof stops);
    tab_stop_count = n;
    tab_interval = stops[n - 1] - stops[n - 2];
    return 0;
}

static void opt_tabs_handler(int hook, const char* text) {
    if (hook != HOOK_SHOW) {
        // The return value is not checked: text naming no stop keeps the old stops.
        opt_tabs_parse(text);
        return;
    }
    std::string shown = "Tab stops ";
    // Explicit stops are listed only when there are two or more: {0,4,8,10} shows "Tab stops
    // 4,8,10 and then every 2 spaces", {0,8} just "Tab stops every 8 spaces".
    if (tab_stop_count > 2) {
        for (int i = 1; i < tab_stop_count; i++) {
            if (i > 1) shown += ',';
            shown += std::to_string(tab_stops[i]);
        }
        shown += " and then ";
    }
    shown += "every ";
    shown += std::to_string(tab_interval);
    shown += " spaces";
    report_error("%s", {shown});
}

static void opt_quotes_handler(int hook, const char* text) {
    if (hook == HOOK_SHOW) {
        const char quotes[] = {open_quote, close_quote, 0};
        return report_error("quotes %s", {quotes});
    }
    size_t length = std::strlen(text);
    // One character sets both quotes to it, two set open then close, and an empty value sets both
    // to 0.
    if (length > 2) return report_error("-\" must be followed by 1 or 2 chars");
    open_quote = length > 0 ? text[0] : 0;
    close_quote = length > 0 ? text[length - 1] : 0;
}

static void opt_help_handler(int hook, const char*) {
    // Only at start-up is the flag set; later it just points to the help key.
    if (hook != HOOK_START) return report_error("Use \"h\" for help");
    help_at_start = 1;
}

void opt_register_handlers() {
    // Each entry's position is its handler number, OH_COUNT in all, so this order must follow that
    // numbering; slot 0 has no handler.
    static const OptionHandler handlers[OH_COUNT] = {
        nullptr,
        opt_buffers_handler,
        opt_color_handler,
        opt_ignore_case_handler,
        opt_jump_target_handler,
        opt_key_file_handler,
        opt_log_file_handler,
        opt_log_file_force_handler,
        opt_pattern_handler,
        opt_prompt_handler,
        opt_tag_handler,
        opt_tag_file_handler,
        opt_version_handler,
        opt_tabs_handler,
        opt_quotes_handler,
        opt_help_handler,
        opt_shift_handler,
    };
    opt_set_handlers(handlers);
}
