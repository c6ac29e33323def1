// The termios side of the keyboard: what the terminal was set to when jorp
// took it (given back on every exit path) and the raw mode used while
// paging. The signal handlers of core/keyboard.cpp call both switches, so
// they touch only the two saved structures and tcsetattr.
#include "platform/terminal_modes.h"

#include <unistd.h>

#include <cerrno>

static struct termios tmode_saved;
static struct termios tmode_raw_settings;
static volatile int tmode_have_saved = 0;

void tmode_init() { tmode_have_saved = 0; }

struct termios tmode_raw_from(const struct termios& saved) {
    struct termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    raw.c_lflag |= ISIG;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

int tmode_save(int fd) {
    struct termios now;
    if (tcgetattr(fd, &now) != 0) return 1;
    tmode_saved = now;
    tmode_raw_settings = tmode_raw_from(now);
    tmode_have_saved = 1;
    return 0;
}

// TCSADRAIN: what jorp wrote reaches the screen before the mode changes.
static int tmode_apply(int fd, const struct termios* settings) {
    if (!tmode_have_saved) return 1;
    int saved_errno = errno;
    int r;
    do {
        r = tcsetattr(fd, TCSADRAIN, settings);
    } while (r != 0 && errno == EINTR);
    errno = saved_errno;
    return r == 0 ? 0 : 1;
}

int tmode_raw(int fd) { return tmode_apply(fd, &tmode_raw_settings); }
int tmode_restore(int fd) { return tmode_apply(fd, &tmode_saved); }

static int tmode_char(int index) {
    if (!tmode_have_saved) return -1;
    cc_t c = tmode_saved.c_cc[index];
    return c == _POSIX_VDISABLE ? -1 : c;
}

int tmode_erase_char() { return tmode_char(VERASE); }
int tmode_kill_char() { return tmode_char(VKILL); }
