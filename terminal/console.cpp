// The console: the terminal on standard output as the PC text console the
// rest of jorp expects. Rows and columns here are 0-based screen cells.
// Every operation flushes the output buffer (terminal/output.cpp) first, so
// text and cursor moves reach the terminal in program order; both collect
// in the console's own buffer, which goes out in one write. The column is
// tracked through every byte written, which lets the console wrap at once
// when a write fills the last column (terminals defer that wrap).
#include "terminal/console.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>

#include "base/environment.h"
#include "base/process.h"
#include "platform/terminal.h"
#include "settings/option_table.h"
#include "terminal/output.h"
#include "terminal/repaint.h"
#include "text/byte_stride.h"
#include "text/charset.h"

constexpr int CON_MIN_ROWS = 2;
constexpr int CON_MIN_COLS = 1;
// No terminal reports more (its size is an unsigned short).
constexpr int CON_MAX_SIZE = 0xffff;
constexpr long CON_FLASH_NS = 100L * 1000 * 1000;
// Holds a whole screen of text with its sequences, so that a screen update
// is one write: each write wakes the terminal, and one per row made a page
// forward cost dozens of them.
constexpr size_t CON_OUT_SIZE = 64 * 1024;

enum ConEscape { CON_TEXT, CON_ESC, CON_CSI, CON_STRING };

int screen_height = 24;
int screen_width = 80;

ColorPair color_normal, color_bold, color_underline, color_blink, color_standout, color_at_start;

static CharAttr con_attr;
// What the terminal draws in now; the input's own state under -R, over
// which jorp's attributes are shown.
static TermSgr con_current;
static TermSgr con_text;
static volatile int con_is_open;
// con_row is exact after a cursor move and a lower bound before the first
// one (jorp starts wherever the shell left the cursor).
static int con_row;
static int con_col;
// A UTF-8 character is written once it is whole: its width decides whether
// it still fits on the row.
static unsigned char con_u8[8];
static int con_u8_have;
static int con_u8_need;
// Escape sequences (only -r lets the input's own reach the terminal) take
// no columns.
static ConEscape con_escape;
// A row just filled: the console counts itself on the next row already, but
// the line break is written only before what comes next, so that a mark of
// no width after the last column joins the character it belongs to.
static bool con_wrap_owed;
// Bytes for the terminal, sent by con_send.
static char con_out[CON_OUT_SIZE];
static size_t con_out_fill;
// The SGR sequence that set the terminal's attributes, when nothing since
// can have changed them; empty when unknown. An SGR sets each attribute it
// names to a fixed value, so the same sequence again changes nothing: the
// colour reset that ends each row then costs nothing on the next.
static std::string con_last_sgr;

void con_init() {
    screen_height = 24;
    screen_width = 80;
    color_at_start = color_normal = {CON_DEFAULT_COLOR, CON_DEFAULT_COLOR};
    // No colours of their own: the terminal shows these attributes itself.
    color_bold = color_underline = color_blink = color_standout = CON_OWN_MODE;
    con_current = con_text = TermSgr{};
    con_attr = 0;
    con_is_open = 0;
    con_row = con_col = 0;
    con_u8_have = con_u8_need = 0;
    con_escape = CON_TEXT;
    con_wrap_owed = false;
    con_out_fill = 0;
    con_last_sgr.clear();
}

// A positive decimal number, saturated; 0 for anything else.
static int con_env_size(const char* name) {
    const char* text = env_var_value(name);
    if (text == nullptr || *text == 0) return 0;
    const char* end = text + std::strlen(text);
    long value = 0;
    auto [p, ec] = std::from_chars(text, end, value);
    if (p != end) return 0;
    if (ec == std::errc::result_out_of_range) return CON_MAX_SIZE;
    if (ec != std::errc() || value <= 0) return 0;
    return value > CON_MAX_SIZE ? CON_MAX_SIZE : static_cast<int>(value);
}

void con_size() {
    int rows = 0, cols = 0;
    term_size(1, &rows, &cols);
    if (rows <= 0) rows = con_env_size("LINES");
    if (cols <= 0) cols = con_env_size("COLUMNS");
    if (rows <= 0) rows = 24;
    if (cols <= 0) cols = 80;
    screen_height = rows < CON_MIN_ROWS ? CON_MIN_ROWS : rows;
    screen_width = cols < CON_MIN_COLS ? CON_MIN_COLS : cols;
}

void con_setup() {
    con_init();
    con_size();
}

// A short write leaves the screen to be painted again.
static void con_write_now(const char* bytes, size_t count) {
    if (term_write_all(1, bytes, count) < static_cast<long>(count)) repaint_request(1);
}

void con_send() {
    if (con_out_fill == 0) return;
    size_t count = con_out_fill;
    con_out_fill = 0;
    con_write_now(con_out, count);
}

static void con_raw_write(const char* bytes, size_t count) {
    if (!stdout_is_terminal) return;
    if (con_out_fill + count > CON_OUT_SIZE) con_send();
    if (count > CON_OUT_SIZE) return con_write_now(bytes, count);
    std::memcpy(con_out + con_out_fill, bytes, count);
    con_out_fill += count;
}

static bool con_is_sgr(const char* bytes, size_t count) {
    return count >= 3 && bytes[0] == '\033' && bytes[1] == '[' && bytes[count - 1] == 'm' &&
           std::memchr(bytes + 1, '\033', count - 1) == nullptr;
}

static void con_u8_release(std::string* out);

static void con_pay_wrap(std::string* out) {
    if (!con_wrap_owed) return;
    con_wrap_owed = false;
    out->append("\r\n");
}

// One of the console's own sequences, after any text still held and the
// line break owed. An SGR sequence moves no cursor, so the break stays
// owed across it: a mark of no width in other colours still joins the
// character in the last column.
static void con_emit(const char* bytes, size_t count) {
    bool sgr = con_is_sgr(bytes, count);
    if (con_u8_have != 0 || (con_wrap_owed && !sgr)) {
        std::string held;
        con_u8_release(&held);
        if (!sgr) con_pay_wrap(&held);
        con_raw_write(held.data(), held.size());
    }
    if (sgr) {
        if (con_last_sgr.compare(0, std::string::npos, bytes, count) == 0) return;
        con_last_sgr.assign(bytes, count);
    }
    con_raw_write(bytes, count);
}
static void con_emit(const char* text) {
    con_emit(text, std::strlen(text));
}

static void con_cursor_to(int row, int col) {
    char buf[TERM_SEQ_MAX];
    con_emit(buf, term_cursor_to(buf, row, col));
    con_row = row;
    con_col = col;
}

static void con_use(const TermSgr& sgr) {
    char buf[TERM_SEQ_MAX];
    con_emit(buf, term_sgr(buf, sgr));
    con_current = sgr;
}

static TermSgr con_sgr_of(ColorPair pair) {
    return TermSgr{0, pair.fg, pair.bg};
}

// With -c the screen is painted from the top and the bottom row needs no
// fill; otherwise a colour change on the bottom row colours the rest of it.
// While a line break is owed the cursor is still on the row above (a mark
// of no width may yet join its last character); the colour change at the
// row's end fills the bottom row then.
static void con_bottom_row_fill() {
    if (opt_clear_screen != 1 && con_row == screen_height - 1 && !con_wrap_owed)
        con_emit(TERM_CLEAR_EOL);
}

void con_open() {
    con_last_sgr.clear();
    con_text = TermSgr{};
    con_use(con_sgr_of(color_normal));
    con_bottom_row_fill();
    out_flush();
    con_is_open = 1;
}

// Beyond the PC console's close: the cursor ends at the start of a
// cleared row, the bottom one or the cursor's own, where a shell expects to
// go on. The terminal is then another program's (a shell command's), so it
// is sent everything, and its colours are not known when jorp takes it
// back.
void con_close(int on_cursor_row) {
    if (!con_is_open) return;
    out_flush();
    con_use(con_sgr_of(color_at_start));
    if (color_at_start.bg == color_normal.bg) con_bottom_row_fill();
    if (on_cursor_row) {
        con_emit("\r");
        con_col = 0;
    } else if (con_row != screen_height - 1) {
        con_cursor_to(screen_height - 1, 0);
    }
    con_emit(TERM_CLEAR_EOL);
    con_send();
    con_last_sgr.clear();
    con_is_open = 0;
}

void con_home() {
    out_flush();
    con_cursor_to(0, 0);
}

void con_lower_left() {
    out_flush();
    con_cursor_to(screen_height - 1, 0);
}

void con_line_start() {
    out_flush();
    con_emit("\r");
    con_col = 0;
}

void con_goto_row(int n) {
    out_flush();
    con_cursor_to(n, 0);
}

void con_backspace() {
    out_flush();
    if (con_col == 0) return;
    con_emit("\b");
    con_col--;
}

void con_clear() {
    out_flush();
    con_emit(TERM_CLEAR_SCREEN);
    con_row = con_col = 0;
}

void con_clear_eol() {
    out_flush();
    con_emit(TERM_CLEAR_EOL);
}

void con_insert_top() {
    out_flush();
    std::string seq = std::string(TERM_HOME) + TERM_INSERT_LINE + TERM_CLEAR_EOL;
    con_emit(seq.data(), seq.size());
    con_row = con_col = 0;
}

void con_clear_bottom() {
    out_flush();
    if (opt_old_bot) {
        con_cursor_to(screen_height - 1, 0);
    } else {
        con_emit("\r");
        con_col = 0;
    }
    TermSgr normal = con_sgr_of(color_normal);
    if (con_attr == 0 || con_current == normal) {
        con_emit(TERM_CLEAR_EOL);
        return;
    }
    TermSgr attr_sgr = con_current;
    con_use(normal);
    con_emit(TERM_CLEAR_EOL);
    con_use(attr_sgr);
}

struct ConAttrPair {
    CharAttr bit;
    const ColorPair* pair;
    unsigned mode;
};
// Highest first: of pairs given with -D, the first present is shown.
static const ConAttrPair CON_PAIRS[] = {
    {CA_STANDOUT, &color_standout, TERM_REVERSE},
    {CA_BLINK, &color_blink, TERM_BLINK},
    {CA_BOLD, &color_bold, TERM_BOLD},
    {CA_UNDERLINE, &color_underline, TERM_UNDERLINE},
};

static int con_console_color(int color) {
    return color == CON_DEFAULT_COLOR ? color : color & 15;
}

// The attributes b over the text's own state: an attribute whose pair is
// still the normal one is the terminal's own mode, added to the text's
// colours (so a match in coloured text is that text in reverse video); a
// pair given with -D replaces the colours.
static TermSgr con_shown(CharAttr b) {
    TermSgr s = con_text;
    if (s.fg == TERM_DEFAULT_COLOR) s.fg = color_normal.fg;
    if (s.bg == TERM_DEFAULT_COLOR) s.bg = color_normal.bg;
    bool coloured = false;
    for (const ConAttrPair& p : CON_PAIRS) {
        if (!(b & p.bit)) continue;
        if (*p.pair == CON_OWN_MODE) {
            s.modes |= p.mode;
        } else if (!coloured) {
            s.fg = con_console_color(p.pair->fg);
            s.bg = con_console_color(p.pair->bg);
            coloured = true;
        }
    }
    return s;
}

// The bottom row's rest takes the new background, unless it would come
// out in another colour than the normal one.
static void con_show(CharAttr b) {
    TermSgr s = con_shown(b);
    con_use(s);
    if (s.bg == color_normal.bg && !(s.modes & TERM_REVERSE)) con_bottom_row_fill();
}

void con_attr_on(CharAttr a) {
    CharAttr b = attr_effective(a);
    out_flush();
    if (b & (CA_STANDOUT | CA_BLINK | CA_BOLD | CA_UNDERLINE)) con_show(b);
    con_attr = b;
}

void con_attr_off() {
    out_flush();
    con_attr = 0;
    con_show(0);
}

void con_attr_switch(CharAttr a) {
    if (((attr_effective(a) ^ con_attr) & ~CA_ANSI) == 0) return;
    con_attr_off();
    con_attr_on(a);
}

void con_set_text_sgr(const TermSgr& sgr) {
    con_text = sgr;
    con_show(con_attr);
}

CharAttr con_attr_in_effect() {
    return con_attr;
}

static void con_next_row() {
    con_col = 0;
    if (con_row < screen_height - 1) con_row++;
}

// A character of the given width; it moves to the next row first when it
// does not fit, and the row ends as soon as it is full.
static void con_put_char(const unsigned char* bytes, int count, int width, std::string* out) {
    if (width > 0) con_pay_wrap(out);
    if (width > 0 && con_col > 0 && con_col + width > screen_width) {
        out->append("\r\n");
        con_next_row();
    }
    out->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
    con_col += width;
    if (con_col < screen_width) return;
    con_next_row();
    con_wrap_owed = true;
}

// The bytes of an unfinished UTF-8 character go out as they are; a
// terminal shows them as one replacement character.
static void con_u8_release(std::string* out) {
    if (con_u8_have == 0) return;
    int have = con_u8_have;
    con_u8_have = 0;
    con_put_char(con_u8, have, 1, out);
}

static int con_u8_width(long c) {
    return cs_char_width(c);
}

static void con_track_utf8(unsigned char c, std::string* out) {
    bool continuation = c >= 0x80 && c < 0xc0;
    if (continuation && con_u8_have > 0) {
        con_u8[con_u8_have++] = c;
        if (con_u8_have < con_u8_need) return;
        int have = con_u8_have;
        con_u8_have = 0;
        con_put_char(con_u8, have, con_u8_width(u8_decode(con_u8)), out);
        return;
    }
    con_u8_release(out);
    int length = u8_length(c);
    if (continuation || length == 1) {
        con_put_char(&c, 1, 1, out);
        return;
    }
    con_u8[0] = c;
    con_u8_have = 1;
    con_u8_need = length;
}

static void con_track_control(unsigned char c, std::string* out) {
    out->push_back(static_cast<char>(c));
    if (c == '\r') {
        con_col = 0;
    } else if (c == '\n') {
        con_col = 0;
        if (con_row < screen_height - 1) con_row++;
    } else if (c == '\b') {
        if (con_col > 0) con_col--;
    } else if (c == '\t') {
        con_col = (con_col / 8 + 1) * 8;
        if (con_col > screen_width - 1) con_col = screen_width - 1;
    } else if (c == 0x1b) {
        // The input's own sequence (-r) may set any attribute.
        con_escape = CON_ESC;
        con_last_sgr.clear();
    }
}

static void con_track_escape(unsigned char c, std::string* out) {
    out->push_back(static_cast<char>(c));
    if (con_escape == CON_ESC) {
        if (c == '[') {
            con_escape = CON_CSI;
        } else if (c == ']' || c == 'P' || c == '_' || c == '^') {
            con_escape = CON_STRING;
        } else if (c < 0x20 || c > 0x2f) {
            con_escape = CON_TEXT;
        }
    } else if (con_escape == CON_CSI) {
        if (c >= 0x40 && c <= 0x7e) con_escape = CON_TEXT;
    } else if (c == 7) {
        con_escape = CON_TEXT;
    } else if (c == 0x1b) {
        con_escape = CON_ESC;
    }
}

static void con_track(unsigned char c, std::string* out) {
    if (con_escape != CON_TEXT) return con_track_escape(c, out);
    if (c >= 0x80 && cs_utf8_active) return con_track_utf8(c, out);
    con_u8_release(out);
    con_pay_wrap(out);
    if (c < 0x20 || c == 0x7f) return con_track_control(c, out);
    con_put_char(&c, 1, 1, out);
}

// How many bytes at p (of n) are printable ASCII that con_track would put
// in one column each without reaching the row's last column: they go out
// as they are, a run at a time.
static size_t con_plain_run(const char* p, size_t n) {
    if (con_escape != CON_TEXT || con_u8_have != 0 || con_wrap_owed) return 0;
    long room = screen_width - 1 - con_col;
    if (room <= 0) return 0;
    return printable_ascii_prefix(reinterpret_cast<const unsigned char*>(p),
                                  std::min(n, static_cast<size_t>(room)));
}

void con_write(const char* bytes, size_t count) {
    std::string out;
    out.reserve(count + 16);
    for (size_t i = 0; i < count;) {
        size_t run = con_plain_run(bytes + i, count - i);
        if (run > 0) {
            out.append(bytes + i, run);
            con_col += static_cast<int>(run);
            i += run;
            continue;
        }
        con_track(static_cast<unsigned char>(bytes[i++]), &out);
    }
    con_raw_write(out.data(), out.size());
}

void con_ring() {
    if (stdout_is_terminal) term_write_all(1, "\a", 1);
}

void con_bell() {
    if (opt_quiet == 2) {
        con_flash();
    } else {
        out_flush();
        con_emit("\a");
    }
}

void con_edge_bell() {
    if (opt_quiet) {
        con_flash();
    } else {
        con_bell();
    }
}

void con_flash() {
    out_flush();
    con_emit(TERM_REVERSE_ON);
    con_send();
    struct timespec wait = {0, CON_FLASH_NS};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
    con_emit(TERM_REVERSE_OFF);
}

void con_give_back() {
    if (con_is_open) term_write_all(1, TERM_GIVE_BACK, sizeof TERM_GIVE_BACK - 1);
}

void con_resume() {
    con_row = con_col = 0;
    con_wrap_owed = false;
    con_last_sgr.clear();
    con_use(con_current);
}
