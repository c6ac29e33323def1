// The output buffer and messages. Every byte bound for the screen or, before
// the display starts, for the error stream passes through out_putc; nothing
// reaches the console until out_flush, and the terminal until out_send.
// With -R the flush also interprets the input's colour sequences: those it
// understands become console colours, every other escape sequence is
// dropped, so only jorp's own sequences reach the terminal.
#include "terminal/output.h"

#include <unistd.h>

#include <cstring>

#include "base/process.h"
#include "platform/terminal.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/repaint.h"
#include "text/charset.h"
#include "text/escape_chars.h"

constexpr int OUT_BUFFER_SIZE = 1024;
constexpr unsigned char OUT_ESC = 0x1b;
// "  (press RETURN)" and one column more: a message this long wrapped.
constexpr int OUT_ERROR_SUFFIX = 17;

// The interpreter's attribute bits.
constexpr int OUT_SGR_BOLD = 1;
constexpr int OUT_SGR_STANDOUT = 2;
constexpr int OUT_SGR_UNDERLINE = 4;
constexpr int OUT_SGR_BLINK = 8;

// ANSI colour n (0 black, 1 red, ...) as a console colour.

int error_count = 0;

static char out_buffer[OUT_BUFFER_SIZE];
static int out_fill = 0;
static bool notice_pending = false;
static int out_sgr_bits = 0;
// Wiring, set once by start-up; out_init leaves it.
static OutHook out_before_message = nullptr;
static OutHook out_after_resize = nullptr;

void out_init() {
    out_fill = 0;
    notice_pending = false;
    error_count = 0;
    out_sgr_bits = 0;
}

static bool out_on_screen() {
    return display_started && stdout_is_terminal;
}

static void out_console(int from, int to) {
    if (to > from) con_write(out_buffer + from, static_cast<size_t>(to - from));
}

// Keeps out_buffer[from..out_fill) for the next flush: the sequence there
// is not complete yet. One that fills the whole buffer can never complete
// and is dropped.
static void out_keep_pending(int from) {
    if (from == 0 && out_fill > OUT_BUFFER_SIZE - 2) {
        out_fill = 0;
        return;
    }
    std::memmove(out_buffer, out_buffer + from, static_cast<size_t>(out_fill - from));
    out_fill -= from;
}

enum OutSgr { OUT_SGR_DONE, OUT_SGR_CUT, OUT_SGR_INVALID };

// Colours and bits while one sequence is read; committed when it is valid.
struct OutSgrState {
    int fg;
    int bg;
    int bits;
};

static int out_low_color(int color, int if_default) {
    return color == CON_DEFAULT_COLOR ? if_default : color;
}

static void out_sgr_apply(OutSgrState* st, int n) {
    static const struct {
        int number, set, clear;
    } OUT_SGR_BITS[] = {
        {1, OUT_SGR_BOLD, 0},       {3, OUT_SGR_STANDOUT, 0},  {7, OUT_SGR_STANDOUT, 0},
        {4, OUT_SGR_UNDERLINE, 0},  {5, OUT_SGR_BLINK, 0},     {6, OUT_SGR_BLINK, 0},
        {22, 0, OUT_SGR_BOLD},      {23, 0, OUT_SGR_STANDOUT}, {27, 0, OUT_SGR_STANDOUT},
        {24, 0, OUT_SGR_UNDERLINE},
    };
    for (const auto& b : OUT_SGR_BITS) {
        if (b.number != n) continue;
        st->bits = (st->bits | b.set) & ~b.clear;
        return;
    }
    // Arithmetic on the terminal's default colours takes them as 7 on 0.
    if (n >= 30 && n <= 37) {
        st->fg = (out_low_color(st->fg, 7) & 8) | term_pc_of_ansi(n - 30);
    } else if (n >= 40 && n <= 47) {
        st->bg = (out_low_color(st->bg, 0) & 8) | term_pc_of_ansi(n - 40);
    } else if (n == 39) {
        st->fg = color_normal.fg;
    } else if (n == 49) {
        st->bg = color_normal.bg;
    } else if (n == 8) {
        st->fg = (out_low_color(st->bg, 0) & 7) | 8;
    } else {
        *st = OutSgrState{color_normal.fg, color_normal.bg, 0};
    }
}

// A decimal number at *s (blanks and a sign first); -1 when no digit.
// Values past two digits only need to be known as too large.
static int out_sgr_number(int* s) {
    int i = *s;
    while (i < out_fill && out_buffer[i] == ' ')
        i++;
    bool negative = i < out_fill && out_buffer[i] == '-';
    if (i < out_fill && (out_buffer[i] == '-' || out_buffer[i] == '+')) i++;
    int start = i, n = 0;
    for (; i < out_fill && out_buffer[i] >= '0' && out_buffer[i] <= '9'; i++) {
        if (n < 1000) n = n * 10 + (out_buffer[i] - '0');
    }
    *s = i;
    if (i == start) return -1;
    return negative && n != 0 ? -1 : n;
}

// The parameters of ESC [ at q, up to an ANSI end character. *next is the
// byte after the sequence when it is done.
static OutSgr out_sgr_parse(int q, OutSgrState* st, int* next) {
    int s = q + 2;
    for (;;) {
        if (s >= out_fill) return OUT_SGR_CUT;
        if (esc_is_end(static_cast<unsigned char>(out_buffer[s]))) break;
        int n = out_sgr_number(&s);
        if (s >= out_fill) return OUT_SGR_CUT;
        if (n < 0 || n > 49) return OUT_SGR_INVALID;
        if (out_buffer[s] == ';') {
            s++;
        } else if (!esc_is_end(static_cast<unsigned char>(out_buffer[s]))) {
            return OUT_SGR_INVALID;
        }
        out_sgr_apply(st, n);
    }
    *next = s + 1;
    return OUT_SGR_DONE;
}

// The end of the escape sequence at q as a terminal would read it
// (ECMA-48): ESC [ parameters, intermediates and a final byte, or ESC,
// intermediates and a final byte. It stops before a byte that no sequence
// holds. -1 when the buffer ends inside it.
static int out_escape_end(int q) {
    int i = q + 1;
    bool csi = i < out_fill && out_buffer[i] == '[';
    if (csi) i++;
    unsigned char last_middle = csi ? 0x3f : 0x2f;
    for (; i < out_fill; i++) {
        unsigned char c = static_cast<unsigned char>(out_buffer[i]);
        if (c >= 0x20 && c <= last_middle) continue;
        if (c >= (csi ? 0x40 : 0x30) && c <= 0x7e) return i + 1;
        return i;
    }
    return -1;
}

static void out_sgr_show(const OutSgrState& st) {
    static const struct {
        int bit;
        const ColorPair* pair;
    } OUT_SGR_PAIRS[] = {
        {OUT_SGR_BOLD, &color_bold},
        {OUT_SGR_STANDOUT, &color_standout},
        {OUT_SGR_UNDERLINE, &color_underline},
        {OUT_SGR_BLINK, &color_blink},
    };
    ColorPair shown = {st.fg, st.bg};
    for (const auto& p : OUT_SGR_PAIRS) {
        if (!(st.bits & p.bit)) continue;
        shown = *p.pair;
        break;
    }
    auto low = [](int c) { return c == CON_DEFAULT_COLOR ? c : c & 15; };
    con_set_colors(low(shown.fg), low(shown.bg));
}

// The escape sequence at q: a colour sequence changes the colours, any
// other is dropped. The index to go on from, or -1 when the sequence is cut
// by the end of the buffer.
static int out_escape(int q) {
    if (q + 1 >= out_fill) return -1;
    if (out_buffer[q + 1] == '[') {
        if (q + 2 >= out_fill) return -1;
        // No parameters: the normal colours, the attribute bits stay.
        if (esc_is_end(static_cast<unsigned char>(out_buffer[q + 2]))) {
            con_set_colors(color_normal.fg, color_normal.bg);
            return q + 3;
        }
        OutSgrState st = {color_normal.fg, color_normal.bg, out_sgr_bits};
        int next = 0;
        OutSgr r = out_sgr_parse(q, &st, &next);
        if (r == OUT_SGR_CUT) return -1;
        if (r == OUT_SGR_DONE) {
            out_sgr_bits = st.bits;
            out_sgr_show(st);
            return next;
        }
    }
    return out_escape_end(q);
}

static void out_interpret() {
    int w = 0;
    for (;;) {
        const void* esc = std::memchr(out_buffer + w, OUT_ESC, static_cast<size_t>(out_fill - w));
        int q = esc ? static_cast<int>(static_cast<const char*>(esc) - out_buffer) : out_fill;
        out_console(w, q);
        if (q == out_fill) break;
        int next = out_escape(q);
        if (next < 0) return out_keep_pending(q);
        w = next;
    }
    out_fill = 0;
}

void out_flush() {
    if (out_fill == 0) return;
    if (!out_on_screen()) {
        // When standard output is not a terminal it carries the copied input
        // alone; messages never mix into it.
        long n = term_write_all(2, out_buffer, static_cast<size_t>(out_fill));
        if (n < out_fill) repaint_request(1);
        out_fill = 0;
        return;
    }
    if (opt_raw_control_chars == 2) return out_interpret();
    out_console(0, out_fill);
    out_fill = 0;
}

void out_send() {
    out_flush();
    con_send();
}

void out_putc(int byte) {
    if (notice_pending) {
        notice_pending = false;
        con_clear_bottom();
    }
    if (byte == '\n' && stdout_is_terminal) out_putc('\r');
    if (out_fill > OUT_BUFFER_SIZE - 2) out_flush();
    out_buffer[out_fill++] = static_cast<char>(byte);
}

void out_puts(const char* text) {
    while (*text)
        out_putc(static_cast<unsigned char>(*text++));
}

// One UTF-8 character at p, appended to form; the bytes it took. A
// malformed one shows its first byte's form, a C1 control or an
// unprintable its code-point form.
static int out_outside_utf8(const unsigned char* p, std::string* form) {
    int n = u8_length(*p);
    bool whole = n > 1;
    for (int i = 1; whole && i < n; i++)
        whole = p[i] >= 0x80 && p[i] < 0xc0;
    if (!whole || !u8_valid(p)) {
        *form += cs_control_repr(*p);
        return 1;
    }
    long c = u8_decode(p);
    // As in file content: a character the terminal would not draw (a
    // direction override, a line separator) shows as its code point.
    if ((c >= 0x80 && c < 0xa0) || cs_is_unprintable(c))
        *form += cs_ucs_repr(c);
    else
        form->append(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    return n;
}

std::string out_outside_form(const char* text) {
    std::string form;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned char b = *p;
        if (b >= 0x80 && cs_utf8_active) {
            p += out_outside_utf8(p, &form);
        } else if (b < 0x20 || b == 0x7f || (b >= 0x80 && b < 0xa0)) {
            form += cs_control_repr(b);
            p++;
        } else {
            form += static_cast<char>(b);
            p++;
        }
    }
    return form;
}

int out_puts_outside(const char* text) {
    std::string form = out_outside_form(text);
    out_puts(form.c_str());
    // Characters, not bytes: the continuation bytes of UTF-8 take no cell.
    int written = 0;
    for (unsigned char b : form)
        written += !cs_utf8_active || b < 0x80 || b >= 0xc0;
    return written;
}

void out_decimal(int64_t number, char* text) {
    char digits[OUT_DECIMAL_MAX];
    int n = 0;
    uint64_t magnitude =
        number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) *text++ = '-';
    while (n > 0)
        *text++ = digits[--n];
    *text = 0;
}

int out_printf(const char* format, MsgArgs args) {
    const MsgArg* arg = args.begin();
    int written = 0;
    for (const char* f = format; *f; f++) {
        if (*f != '%') {
            out_putc(static_cast<unsigned char>(*f));
            written++;
            continue;
        }
        char conversion = *++f;
        if (conversion == 0) break;
        if (arg == args.end()) continue;
        if (conversion == 's') {
            const char* text = (arg++)->text;
            if (text) written += out_puts_outside(text);
        } else if (conversion == 'd' || conversion == 'n') {
            char digits[OUT_DECIMAL_MAX];
            out_decimal((arg++)->number, digits);
            out_puts(digits);
            written += static_cast<int>(std::strlen(digits));
        }
    }
    return written;
}

void out_line(const unsigned char* bytes, const CharAttr* attrs) {
    if (pending_events & PENDING_INTERRUPT) {
        repaint_request(1);
        return;
    }
    for (size_t i = 0; bytes[i] != 0; i++) {
        con_attr_switch(attrs[i]);
        if (bytes[i] == '\b') {
            con_backspace();
        } else {
            out_putc(bytes[i]);
        }
    }
    con_attr_off();
}

void out_set_before_message(OutHook hook) {
    out_before_message = hook;
}

void out_set_after_resize(OutHook hook) {
    out_after_resize = hook;
}

int message_key() {
    int key = kbd_read_marked_key();
    if (key == READ_INTERRUPTED && resize_pending() && out_after_resize) {
        out_after_resize();
        return 0;
    }
    if (key != '\r' && key != '\n' && key != ' ' && key != READ_INTERRUPTED) push_back_key(key);
    return 1;
}

void report_error(const char* format, MsgArgs args) {
    error_count++;
    if (!out_on_screen()) {
        out_printf(format, args);
        out_putc('\n');
        return;
    }
    if (!opt_old_bot && out_before_message) out_before_message();
    int n;
    do {
        con_attr_off();
        con_clear_bottom();
        con_attr_on(CA_STANDOUT);
        n = out_printf(format, args);
        out_puts("  (press RETURN)");
        con_attr_off();
    } while (!message_key());
    con_lower_left();
    con_clear_eol();
    if (n + OUT_ERROR_SUFFIX >= screen_width) repaint_request(1);
    out_flush();
}

void report_notice(const char* format, MsgArgs args) {
    con_attr_off();
    con_clear_bottom();
    con_attr_on(CA_STANDOUT);
    out_printf(format, args);
    out_puts("... (interrupt to abort)");
    con_attr_off();
    out_send();
    notice_pending = true;
}

// Ctrl-Z and fg, or a size change, break off the wait for the answer; the
// question is then asked again, since the shell may have written over it
// or the bottom row moved. The screen above is painted at the new size
// after the answer: a question may come while no file is open (a file
// being switched to), when there is nothing to paint.
static bool out_ask_again(int key) {
    if (key != READ_INTERRUPTED || abort_pending()) return false;
    if (resize_pending()) {
        process_events();
        if (out_on_screen()) con_lower_left();
        return true;
    }
    return (pending_events & PENDING_REPAINT) != 0;
}

int ask_user(const char* format, MsgArgs args) {
    int key;
    bool again = false;
    do {
        if (out_on_screen()) {
            con_clear_bottom();
        } else if (again) {
            out_putc('\n');
        }
        out_printf(format, args);
        key = kbd_read_key();
        again = true;
    } while (out_ask_again(key));
    if (out_on_screen()) {
        con_lower_left();
        out_flush();
    } else {
        out_putc('\n');
    }
    return key;
}
