// The output buffer and messages. Every byte bound for the screen or, before
// the display starts, for the error stream passes through out_putc; nothing
// reaches the console until out_flush, and the terminal until out_send.
// With -R the flush also interprets the input's SGR sequences into the
// text's drawing state, which the console writes as a sequence of its own;
// every other escape sequence is dropped, so only jorp's own sequences
// reach the terminal.
#include "terminal/output.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/process.h"
#include "platform/terminal.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/repaint.h"
#include "terminal/sgr.h"
#include "text/charset.h"
#include "text/escape_chars.h"

constexpr int OUT_BUFFER_SIZE = 1024;
constexpr unsigned char OUT_ESC = 0x1b;
// "  (press RETURN)" and one column more: a message this long wrapped.
constexpr int OUT_ERROR_SUFFIX = 17;

int error_count = 0;

static char out_buffer[OUT_BUFFER_SIZE];
static int out_fill = 0;
static bool notice_pending = false;
// The drawing state the input's own sequences asked for, carried from one
// flush to the next.
static TermSgr out_text_sgr;
// Wiring, set once by start-up; out_init leaves it.
static OutHook out_before_message = nullptr;
static OutHook out_after_resize = nullptr;

void out_init() {
    out_fill = 0;
    notice_pending = false;
    error_count = 0;
    out_text_sgr = TermSgr{};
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

// The end of the escape sequence at q as line assembly reads it
// (text/escape_chars.h): ESC, middle characters and the character that
// ends it, so that no byte it took as part of a sequence, of no width,
// reaches the screen. It stops before a byte that breaks the sequence off.
// -1 when the buffer ends inside it.
static int out_escape_end(int q) {
    for (int i = q + 1; i < out_fill; i++) {
        int c = static_cast<unsigned char>(out_buffer[i]);
        if (esc_is_end(c)) return i + 1;
        if (!esc_is_mid(c)) return i;
    }
    return -1;
}

// The escape sequence at q: an SGR sequence changes the text's drawing
// state, any other is dropped whole, as is an SGR sequence jorp cannot
// use. The index to go on from, or -1 when the sequence is cut by the end
// of the buffer.
static int out_escape(int q) {
    int end = out_escape_end(q);
    if (end < 0) return -1;
    bool sgr =
        out_buffer[q + 1] == '[' && end > q + 2 && out_buffer[end - 1] == 'm' && esc_is_end('m');
    if (sgr &&
        sgr_apply(&out_text_sgr, out_buffer + q + 2, static_cast<size_t>(end - 1 - (q + 2))) == 0)
        con_set_text_sgr(out_text_sgr);
    return end;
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

// The bytes [0, n) as out_putc would take them one by one: a stretch
// between newlines at a time.
static void out_put_bytes(const unsigned char* bytes, size_t n) {
    while (n > 0) {
        size_t room = static_cast<size_t>(OUT_BUFFER_SIZE - 1 - out_fill);
        if (notice_pending || *bytes == '\n' || out_fill > OUT_BUFFER_SIZE - 2) {
            out_putc(*bytes++);
            n--;
            continue;
        }
        size_t k = std::min(n, room);
        if (const void* nl = std::memchr(bytes, '\n', k))
            k = static_cast<size_t>(static_cast<const unsigned char*>(nl) - bytes);
        std::memcpy(out_buffer + out_fill, bytes, k);
        out_fill += static_cast<int>(k);
        bytes += k;
        n -= k;
    }
}

// A row goes out a run of cells of one attribute at a time.
void out_line(const unsigned char* bytes, const CharAttr* attrs) {
    if (pending_events & PENDING_INTERRUPT) {
        repaint_request(1);
        return;
    }
    for (size_t i = 0; bytes[i] != 0;) {
        con_attr_switch(attrs[i]);
        if (bytes[i] == '\b') {
            con_backspace();
            i++;
            continue;
        }
        size_t end = i + 1;
        while (bytes[end] != 0 && bytes[end] != '\b' && attrs[end] == attrs[i])
            end++;
        out_put_bytes(bytes + i, end - i);
        i = end;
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
    if (key != '\r' && key != '\n' && key != ' ' && key != READ_INTERRUPTED) retype_key(key);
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
