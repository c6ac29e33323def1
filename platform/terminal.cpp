// The terminal: termios modes of the keyboard (what the terminal was set to
// when jorp took it, given back on every exit path, and the raw mode used
// while paging), its size and the escape sequences jorp writes to it.
// Colours arrive as PC console numbers (0 black, 1 blue, 2 green, 3 cyan,
// 4 red, ...) and leave as ANSI SGR numbers, bright ones as 90-97 / 100-107.
#include "platform/terminal.h"

#include "platform/fd_io.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

static struct termios term_saved;
static struct termios term_raw_settings;
static volatile int term_have_saved = 0;

void term_init() {
    term_have_saved = 0;
}

struct termios term_raw_from(const struct termios& saved) {
    struct termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    raw.c_lflag |= ISIG;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

int term_save_modes(int fd) {
    struct termios now;
    if (tcgetattr(fd, &now) != 0) return 1;
    term_saved = now;
    term_raw_settings = term_raw_from(now);
    term_have_saved = 1;
    return 0;
}

// TCSADRAIN: what jorp wrote reaches the screen before the mode changes.
static int term_apply(int fd, const struct termios* settings) {
    if (!term_have_saved) return 1;
    int saved_errno = errno;
    int r;
    do {
        r = tcsetattr(fd, TCSADRAIN, settings);
    } while (r != 0 && errno == EINTR);
    errno = saved_errno;
    return r == 0 ? 0 : 1;
}

int term_raw_mode(int fd) {
    return term_apply(fd, &term_raw_settings);
}
int term_restore_modes(int fd) {
    return term_apply(fd, &term_saved);
}

static int term_char(int index) {
    if (!term_have_saved) return -1;
    cc_t c = term_saved.c_cc[index];
    return c == _POSIX_VDISABLE ? -1 : c;
}

int term_erase_char() {
    return term_char(VERASE);
}
int term_kill_char() {
    return term_char(VKILL);
}

// PC colour order to ANSI order for the low three bits. The map is its own
// inverse, so it also turns ANSI numbers into PC ones.
static const int TERM_PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int term_pc_of_ansi(int ansi) {
    return TERM_PC_TO_ANSI[ansi & 7];
}

void term_size(int fd, int* rows, int* cols) {
    struct winsize size = {};
    *rows = *cols = 0;
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return;
    *rows = size.ws_row;
    *cols = size.ws_col;
}

long term_write_all(int fd, const char* bytes, size_t count) {
    int saved_errno = errno;
    long done = fd_write_all(fd, bytes, count);
    errno = saved_errno;
    return done;
}

static size_t term_number(char* buf, unsigned value) {
    char digits[12];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t i = 0; i < n; i++)
        buf[i] = digits[n - 1 - i];
    return n;
}

size_t term_cursor_to(char* buf, int row, int col) {
    size_t n = 0;
    buf[n++] = '\033';
    buf[n++] = '[';
    n += term_number(buf + n, static_cast<unsigned>(row < 0 ? 1 : row + 1));
    buf[n++] = ';';
    n += term_number(buf + n, static_cast<unsigned>(col < 0 ? 1 : col + 1));
    buf[n++] = 'H';
    return n;
}

static const struct {
    unsigned mode;
    unsigned sgr;
} TERM_MODE_SGR[] = {
    {TERM_BOLD, 1},  {TERM_DIM, 2},     {TERM_ITALIC, 3},    {TERM_UNDERLINE, 4},
    {TERM_BLINK, 5}, {TERM_REVERSE, 7}, {TERM_INVISIBLE, 8}, {TERM_STRIKE, 9},
};

// ";" and the SGR parameters of a colour; base is 30 (foreground) or 40.
static size_t term_sgr_color(char* buf, int color, unsigned base) {
    size_t n = 0;
    buf[n++] = ';';
    if (color == TERM_DEFAULT_COLOR) return n + term_number(buf + n, base + 9);
    if (color > 0 && (color & (TERM_COLOR_256 | TERM_COLOR_RGB))) {
        bool rgb = color & TERM_COLOR_RGB;
        n += term_number(buf + n, base + 8);
        buf[n++] = ';';
        buf[n++] = rgb ? '2' : '5';
        for (int shift = rgb ? 16 : 0; shift >= 0; shift -= 8) {
            buf[n++] = ';';
            n += term_number(buf + n, static_cast<unsigned>(color >> shift) & 0xff);
        }
        return n;
    }
    unsigned pc = static_cast<unsigned>(color) & 15;
    return n + term_number(buf + n, base + (pc & 8 ? 60 : 0) +
                                        static_cast<unsigned>(TERM_PC_TO_ANSI[pc & 7]));
}

size_t term_sgr(char* buf, const TermSgr& sgr) {
    size_t n = 0;
    buf[n++] = '\033';
    buf[n++] = '[';
    buf[n++] = '0';
    for (const auto& m : TERM_MODE_SGR) {
        if (!(sgr.modes & m.mode)) continue;
        buf[n++] = ';';
        n += term_number(buf + n, m.sgr);
    }
    n += term_sgr_color(buf + n, sgr.fg, 30);
    n += term_sgr_color(buf + n, sgr.bg, 40);
    buf[n++] = 'm';
    return n;
}
