// The prompt language. A template is text with escapes ("%f" the file
// name, "%lb" the line number of the bottom row, ...), conditionals
// ("?e(END).", "?x- Next\: %x:none.") and quoting ("\:"). Expansion speaks
// screen rows (position-table selectors), byte offsets and line numbers; the
// position table, the line-number cache and the file list give the values.
// The result is put in printable form and cut to the screen by columns.
#include "commands/prompt.h"

#include <algorithm>
#include <cstring>

#include "base/os_services.h"
#include "base/process.h"
#include "commands/open_file.h"
#include "display/line_assembly.h"
#include "display/line_numbers.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "input/file_names.h"
#include "navigation/tags.h"
#include "options/option_handlers.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/output.h"
#include "text/charset.h"

static const char* const PROMPT_SHORT_DEFAULT =
    "?n?f%f .?m(%T %i of %m) ..?e(END) ?x- Next\\: %x..%t";
static const char* const PROMPT_MEDIUM_DEFAULT =
    "?n?f%f .?m(%T %i of %m) ..?e(END) ?x- Next\\: %x.:?pB%pB\\%:byte %bB?s/%s...%t";
static const char* const PROMPT_MORE_MEDIUM_DEFAULT =
    "--More--(?eEND ?x- Next\\: %x.:?pB%pB\\%:byte %bB?s/%s...%t)";
static const char* const PROMPT_LONG_DEFAULT =
    "?f%f .?n?m(%T %i of %m) ..?ltlines %lt-%lb?L/%L. :byte %bB?s/%s. .?e(END) ?x- Next\\: "
    "%x.:?pB%pB\\%..%t";
static const char* const PROMPT_STATUS_DEFAULT =
    "?f%f .?m(%T %i of %m) .?ltlines %lt-%lb?L/%L. .byte %bB?s/%s. ?e(END) :?pB%pB\\%..%t";
static const char* const PROMPT_HELP_DEFAULT =
    "HELP -- ?eEND -- Press g to see it again:Press RETURN for more., or q when done";
static const char* const PROMPT_WAIT_DEFAULT = "Waiting for data";

// Letters after which a row selector may follow.
static const char* const PROMPT_SELECTING = "Pbdlp";

std::string prompt_templates[3];
std::string status_template;
std::string help_template;
std::string wait_template;

// The expansion, cut at prompt_room bytes; a command line has no limit (a
// name cut short would name another file).
static std::string prompt_buffer;
static size_t prompt_room = PROMPT_BUFFER_SIZE - 1;
static bool prompt_for_command = false;

void prompt_init() {
    prompt_templates[0] = PROMPT_SHORT_DEFAULT;
    prompt_templates[1] = more_mode ? PROMPT_MORE_MEDIUM_DEFAULT : PROMPT_MEDIUM_DEFAULT;
    prompt_templates[2] = PROMPT_LONG_DEFAULT;
    status_template = PROMPT_STATUS_DEFAULT;
    help_template = PROMPT_HELP_DEFAULT;
    wait_template = PROMPT_WAIT_DEFAULT;
    prompt_buffer.clear();
    prompt_room = PROMPT_BUFFER_SIZE - 1;
    prompt_for_command = false;
}

std::string* prompt_template_slot(int which) {
    static std::string* const slots[] = {&prompt_templates[0], &prompt_templates[1],
                                         &prompt_templates[2], &status_template,
                                         &help_template,       &wait_template};
    if (which < OPT_PROMPT_SHORT || which > OPT_PROMPT_WAIT) return nullptr;
    return slots[which];
}

// ---- the buffer ----

// Text that does not fit is cut to the room left.
static void prompt_put(const char* text) {
    size_t room = prompt_room - prompt_buffer.size();
    prompt_buffer.append(text, std::min(std::strlen(text), room));
}

static void prompt_put_number(int64_t n) {
    char digits[OUT_DECIMAL_MAX];
    out_decimal(n, digits);
    prompt_put(digits);
}

// A number, or "?" when it is not known (known false).
static void prompt_put_known(bool known, int64_t n) {
    if (known)
        prompt_put_number(n);
    else
        prompt_put("?");
}

static void prompt_trim_blanks() {
    while (!prompt_buffer.empty() && prompt_buffer.back() == ' ')
        prompt_buffer.pop_back();
}

// ---- values ----

static bool prompt_tagging() {
    return tag_total_count() != 0;
}

// The -j row made a 0-based index of the position table.
static int prompt_jump_row() {
    int row = jump_target_line < 0 ? screen_height + jump_target_line : jump_target_line;
    row = std::clamp(row, 1, std::max(screen_height - 1, 1));
    return row - 1;
}

// Where the selected row starts; for a row without text, the next row
// below with text, else the end of the input (NO_POS when unknown).
static FilePos prompt_pos(int selector) {
    FilePos pos = pt_get(selector);
    if (selector >= 0)
        for (int i = selector + 1; i <= screen_height - 1 && pos == NO_POS; i++)
            pos = pt_get(i);
    return pos == NO_POS ? in_length() : pos;
}

static bool prompt_numbering() {
    return opt_line_numbers != 0;
}

// The number of the last line: that of the end, less one; 0 when unknown.
static LineNo prompt_last_line() {
    FilePos length = in_length();
    if (length == NO_POS || length == 0) return 0;
    LineNo n = ln_find(length) - 1;
    return n > 0 ? n : 0;
}

static int prompt_page_rows() {
    return screen_height - 1;
}

static FileEntry* prompt_next_file() {
    return cur_entry ? filelist_next(cur_entry) : nullptr;
}

static const char* prompt_name() {
    return cur_entry ? filelist_name(cur_entry) : "-";
}

// ---- escapes ----

static void prompt_esc_offset(int selector) {
    FilePos pos = prompt_pos(selector);
    prompt_put_known(pos != NO_POS, pos);
}

static void prompt_esc_length(int) {
    prompt_put_known(in_length() != NO_POS, in_length());
}
static void prompt_esc_shift(int) {
    prompt_put_number(horiz_shift);
}

static void prompt_esc_page(int selector) {
    LineNo n = ln_of_row(selector);
    prompt_put_known(n > 0 && screen_height >= 2, (n - 1) / prompt_page_rows() + 1);
}

static void prompt_esc_pages(int) {
    FilePos length = in_length();
    if (length == 0) {
        prompt_put("0");
        return;
    }
    LineNo n = length == NO_POS ? 0 : ln_find(length - 1);
    prompt_put_known(n > 0 && screen_height >= 2, (n - 1) / prompt_page_rows() + 1);
}

static void prompt_esc_editor(int) {
    prompt_put(editor_command.c_str());
}
static void prompt_esc_name(int) {
    if (prompt_for_command)
        prompt_put(name_as_argument(prompt_name()).c_str());
    else
        prompt_put(prompt_name());
}

static void prompt_esc_base_name(int) {
    const char* name = prompt_name();
    const char* last = std::strrchr(name, '/');
    const char* back = std::strrchr(name, '\\');
    if (back != nullptr && (last == nullptr || back > last)) last = back;
    prompt_put(last ? last + 1 : name);
}

static void prompt_esc_index(int) {
    prompt_put_number(prompt_tagging() ? tag_current_number()
                      : cur_entry      ? filelist_index(cur_entry)
                                       : 0);
}

static void prompt_esc_line(int selector) {
    LineNo n = ln_of_row(selector);
    prompt_put_known(n > 0, n);
}

static void prompt_esc_last_line(int) {
    LineNo n = prompt_last_line();
    prompt_put_known(n > 0, n);
}

static void prompt_esc_count(int) {
    prompt_put_number(prompt_tagging() ? tag_total_count() : filelist_count());
}

static void prompt_esc_percent(int selector) {
    FilePos pos = prompt_pos(selector);
    FilePos length = in_length();
    bool known = pos != NO_POS && length != NO_POS && length > 0;
    prompt_put_known(known, known ? percent_of(pos, length) : 0);
}

static void prompt_esc_line_percent(int selector) {
    FilePos length = in_length();
    LineNo n = ln_of_row(selector);
    LineNo end = length == NO_POS ? 0 : ln_find(length);
    bool known = n > 0 && end > 0 && length > 0;
    prompt_put_known(known, known ? percent_of(n, end) : 0);
}

static void prompt_esc_trim(int) {
    prompt_trim_blanks();
}
static void prompt_esc_kind(int) {
    prompt_put(prompt_tagging() ? "tag" : "file");
}

static void prompt_esc_next(int) {
    FileEntry* next = prompt_next_file();
    prompt_put(next ? filelist_name(next) : "?");
}

struct PromptEscape {
    char letter;
    void (*put)(int selector);
};

static const PromptEscape PROMPT_ESCAPES[] = {
    {'b', prompt_esc_offset}, {'B', prompt_esc_length},  {'s', prompt_esc_length},
    {'c', prompt_esc_shift},  {'d', prompt_esc_page},    {'D', prompt_esc_pages},
    {'E', prompt_esc_editor}, {'f', prompt_esc_name},    {'F', prompt_esc_base_name},
    {'i', prompt_esc_index},  {'l', prompt_esc_line},    {'L', prompt_esc_last_line},
    {'m', prompt_esc_count},  {'p', prompt_esc_percent}, {'P', prompt_esc_line_percent},
    {'t', prompt_esc_trim},   {'T', prompt_esc_kind},    {'x', prompt_esc_next},
};

// ---- conditions ----

static bool prompt_if_written(int) {
    return !prompt_buffer.empty();
}
static bool prompt_if_offset(int selector) {
    return prompt_pos(selector) != NO_POS;
}
static bool prompt_if_length(int) {
    return in_length() != NO_POS;
}
static bool prompt_if_shifted(int) {
    return horiz_shift != 0;
}
static bool prompt_if_numbering(int) {
    return prompt_numbering();
}
static bool prompt_if_numbered_end(int) {
    return prompt_numbering() && in_length() != NO_POS;
}
static bool prompt_if_end(int) {
    return sc_end_shown() != 0;
}
static bool prompt_if_named(int) {
    return std::strcmp(prompt_name(), "-") != 0;
}

static bool prompt_if_many(int) {
    return (prompt_tagging() ? tag_total_count() : filelist_count()) > 1;
}

static bool prompt_if_new(int) {
    return prompt_tagging() || just_opened;
}

static bool prompt_if_percent(int selector) {
    FilePos length = in_length();
    return prompt_pos(selector) != NO_POS && length != NO_POS && length > 0;
}

static bool prompt_if_line_percent(int selector) {
    FilePos length = in_length();
    return ln_of_row(selector) != 0 && length != NO_POS && length > 0 && ln_find(length) != 0;
}

static bool prompt_if_next(int) {
    return !prompt_tagging() && prompt_next_file() != nullptr;
}

struct PromptCondition {
    char letter;
    bool (*holds)(int selector);
};

static const PromptCondition PROMPT_CONDITIONS[] = {
    {'a', prompt_if_written},   {'b', prompt_if_offset},       {'B', prompt_if_length},
    {'s', prompt_if_length},    {'c', prompt_if_shifted},      {'d', prompt_if_numbering},
    {'l', prompt_if_numbering}, {'D', prompt_if_numbered_end}, {'L', prompt_if_numbered_end},
    {'e', prompt_if_end},       {'f', prompt_if_named},        {'m', prompt_if_many},
    {'n', prompt_if_new},       {'p', prompt_if_percent},      {'P', prompt_if_line_percent},
    {'x', prompt_if_next},
};

// ---- expansion ----

struct PromptSelector {
    char letter;
    int row; // a position-table selector; -4 stands for the -j row
};

constexpr int PROMPT_JUMP_ROW = -4;

static const PromptSelector PROMPT_SELECTORS[] = {
    {'t', ROW_TOP},          {'m', ROW_MIDDLE},      {'b', ROW_BOTTOM},
    {'B', ROW_AFTER_BOTTOM}, {'j', PROMPT_JUMP_ROW},
};

// The row selected after letter at *p (consumed when it is a selector).
static int prompt_selector(char letter, const char** p) {
    if (letter == '\0' || std::strchr(PROMPT_SELECTING, letter) == nullptr) return ROW_TOP;
    for (const PromptSelector& s : PROMPT_SELECTORS) {
        if (**p != s.letter) continue;
        ++*p;
        return s.row == PROMPT_JUMP_ROW ? prompt_jump_row() : s.row;
    }
    return ROW_TOP;
}

// From just after a conditional's test (or its ":"), the ":" or "." that
// ends the part skipped, nested conditionals passed whole; the end of the
// template when none does. A backslash that ends the template ends the
// skip too, instead of quoting the byte after the end.
static const char* prompt_skip(const char* p) {
    int level = 1;
    for (; *p != '\0'; p++) {
        if (*p == '?') {
            level++;
        } else if (*p == '.') {
            if (--level == 0) return p;
        } else if (*p == ':' && level == 1) {
            return p;
        } else if (*p == '\\' && *++p == '\0') {
            return p;
        }
    }
    return p;
}

static void prompt_escape(char letter, int selector) {
    for (const PromptEscape& e : PROMPT_ESCAPES)
        if (e.letter == letter) e.put(selector);
}

static bool prompt_condition(char letter, int selector) {
    for (const PromptCondition& c : PROMPT_CONDITIONS)
        if (c.letter == letter) return c.holds(selector);
    return false;
}

// Runs the template into the buffer.
static void prompt_run(const char* p) {
    prompt_buffer.clear();
    while (*p != '\0') {
        char c = *p++;
        if (c == ':' || c == '?') {
            if (c == '?') {
                char letter = *p;
                if (letter == '\0') return;
                p++;
                if (prompt_condition(letter, prompt_selector(letter, &p))) continue;
            }
            p = prompt_skip(p);
            if (*p == '\0') return;
            p++;
        } else if (c == '%') {
            char letter = *p;
            if (letter == '\0') return;
            p++;
            prompt_escape(letter, prompt_selector(letter, &p));
        } else if (c == '\\') {
            if (*p == '\0') return;
            char quoted[2] = {*p++, '\0'};
            prompt_put(quoted);
        } else if (c != '.') {
            char plain[2] = {c, '\0'};
            prompt_put(plain);
        }
    }
}

// Drops columns from the front until at most width are left.
static void prompt_keep_last(std::string* text, int width) {
    const auto* start = reinterpret_cast<const unsigned char*>(text->data());
    const unsigned char* p = start + text->size();
    int columns = 0;
    while (p > start) {
        const unsigned char* q = p;
        long c = cs_step(&q, -1, start);
        int w = cs_utf8_active ? cs_char_width(c) : 1;
        if (columns + w > width) break;
        columns += w;
        p = q;
    }
    text->erase(0, static_cast<size_t>(p - start));
}

std::string prompt_expand(const char* template_text, int width) {
    prompt_run(template_text);
    if (width <= 0) return prompt_buffer;
    // Cut for the screen, measured as shown there: names and the template
    // come from outside jorp, and no byte of theirs may reach the terminal
    // as a control. Without a width the text goes where it stays raw (a
    // shell command) or through "%s", which makes it printable.
    std::string text = out_outside_form(prompt_buffer.c_str());
    prompt_keep_last(&text, width);
    return text;
}

std::string prompt_expand_command(const char* template_text) {
    prompt_room = std::string::npos;
    prompt_for_command = true;
    prompt_run(template_text);
    prompt_room = PROMPT_BUFFER_SIZE - 1;
    prompt_for_command = false;
    return prompt_buffer;
}

// The prompt leaves two columns free; the standout sequences take none on
// a terminal.
static int prompt_width() {
    return screen_width - 2;
}

std::string prompt_current() {
    // More mode shows its medium prompt by default and the short one
    // otherwise.
    int style = opt_long_prompt;
    if (more_mode) style = style == 0 ? 1 : 0;
    const std::string& text = (in_flags() & IN_HELP) ? help_template : prompt_templates[style];
    std::string shown = prompt_expand(text.c_str(), prompt_width());
    just_opened = 0;
    return shown;
}

std::string prompt_status_text() {
    return prompt_expand(status_template.c_str(), 0);
}

std::string prompt_wait_text() {
    return prompt_expand(wait_template.c_str(), prompt_width());
}
