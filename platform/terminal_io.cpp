// The terminal's size and the escape sequences jorp writes to it. Colours
// arrive as PC console numbers (0 black, 1 blue, 2 green, 3 cyan, 4 red,
// ...) and leave as ANSI SGR numbers, bright ones as 90-97 / 100-107.
#include "platform/terminal_io.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

static const int TIO_PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void tio_size(int fd, int* rows, int* cols) {
    struct winsize size = {};
    *rows = *cols = 0;
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return;
    *rows = size.ws_row;
    *cols = size.ws_col;
}

long tio_write_all(int fd, const char* bytes, size_t count) {
    int saved_errno = errno;
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    errno = saved_errno;
    return static_cast<long>(done);
}

static size_t tio_number(char* buf, unsigned value) {
    char digits[12];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < n; i++) buf[i] = digits[n - 1 - i];
    return n;
}

size_t tio_cursor_to(char* buf, int row, int col) {
    size_t n = 0;
    buf[n++] = '\033';
    buf[n++] = '[';
    n += tio_number(buf + n, static_cast<unsigned>(row < 0 ? 1 : row + 1));
    buf[n++] = ';';
    n += tio_number(buf + n, static_cast<unsigned>(col < 0 ? 1 : col + 1));
    buf[n++] = 'H';
    return n;
}

// The SGR number of a colour: base (30 or 40) for the dark eight, base + 60
// for the bright ones, base + 9 for the terminal's default.
static unsigned tio_sgr_color(int color, unsigned base) {
    if (color == TIO_DEFAULT_COLOR) return base + 9;
    unsigned pc = static_cast<unsigned>(color) & 15;
    return base + (pc & 8 ? 60 : 0) + static_cast<unsigned>(TIO_PC_TO_ANSI[pc & 7]);
}

size_t tio_colors(char* buf, int fg, int bg) {
    size_t n = 0;
    buf[n++] = '\033';
    buf[n++] = '[';
    buf[n++] = '0';
    buf[n++] = ';';
    n += tio_number(buf + n, tio_sgr_color(fg, 30));
    buf[n++] = ';';
    n += tio_number(buf + n, tio_sgr_color(bg, 40));
    buf[n++] = 'm';
    return n;
}
