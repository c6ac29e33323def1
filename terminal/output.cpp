// The output buffer and messages. Every byte bound for the screen or, before
// the display starts, for the error stream passes through out_putc; nothing
// is written until out_flush.
#include "terminal/output.h"

#include <unistd.h>

#include <cerrno>

#include "core/keyboard.h"
#include "core/startup.h"
#include "terminal/console.h"

constexpr int OUT_BUFFER_SIZE = 1024;

int error_count = 0;

static char out_buffer[OUT_BUFFER_SIZE];
static int out_fill = 0;
static bool notice_pending = false;

void out_init() {
    out_fill = 0;
    notice_pending = false;
    error_count = 0;
}

static long out_write_all(int fd, const char* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

void out_flush() {
    if (out_fill == 0) return;
    if (stdout_is_terminal && display_started) {
        con_write(out_buffer, static_cast<size_t>(out_fill));
    } else {
        // When standard output is not a terminal it carries the copied input
        // alone; messages never mix into it.
        out_write_all(2, out_buffer, static_cast<size_t>(out_fill));
    }
    out_fill = 0;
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
    while (*text) out_putc(static_cast<unsigned char>(*text++));
}

static void out_decimal(int64_t number) {
    char digits[24];
    int n = 0;
    uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) out_putc('-');
    while (n > 0) out_putc(digits[--n]);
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
            for (; text && *text; text++, written++) out_putc(static_cast<unsigned char>(*text));
        } else if (conversion == 'd' || conversion == 'n') {
            out_decimal((arg++)->number);
        }
    }
    return written;
}

static bool out_on_screen() { return display_started && stdout_is_terminal; }

void report_error(const char* format, MsgArgs args) {
    error_count++;
    if (out_on_screen()) {
        con_attr_off();
        con_clear_bottom();
        con_attr_on(CA_STANDOUT);
    }
    out_printf(format, args);
    if (!out_on_screen()) {
        out_putc('\n');
        return;
    }
    out_puts("  (press RETURN)");
    con_attr_off();
    kbd_read_key();
    con_lower_left();
    con_clear_eol();
    out_flush();
}

void report_notice(const char* format, MsgArgs args) {
    con_attr_off();
    con_clear_bottom();
    con_attr_on(CA_STANDOUT);
    out_printf(format, args);
    out_puts("... (interrupt to abort)");
    con_attr_off();
    out_flush();
    notice_pending = true;
}

int ask_user(const char* format, MsgArgs args) {
    if (out_on_screen()) con_clear_bottom();
    out_printf(format, args);
    int key = kbd_read_key();
    if (out_on_screen()) {
        con_lower_left();
        out_flush();
    } else {
        out_putc('\n');
    }
    return key;
}
