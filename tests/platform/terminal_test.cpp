// The terminal layer: raw mode on a pseudo-terminal (what changes, what
// stays, the settings back exactly) and the sequences for cursor and
// colours.
#include "platform/terminal.h"

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The term_ functions are held to the same raw-mode and restore checks.
TEST(Terminal, RawAndBackAgain) {
    term_init();
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios before;
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    ASSERT_EQ(term_save_modes(slave), 0);
    EXPECT_EQ(term_erase_char(), before.c_cc[VERASE]);
    EXPECT_EQ(term_kill_char(), before.c_cc[VKILL]);

    ASSERT_EQ(term_raw_mode(slave), 0);
    struct termios raw;
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl-C and Ctrl-Z must still raise signals";
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_oflag, before.c_oflag);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);

    ASSERT_EQ(term_restore_modes(slave), 0);
    struct termios after;
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, NCCS), 0);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    close(master);
    close(slave);
}

// On a pipe each mode call returns 1, and no erase character is known.
TEST(Terminal, NothingSavedNothingChanged) {
    term_init();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(term_save_modes(fds[0]), 1);
    EXPECT_EQ(term_raw_mode(fds[0]), 1);
    EXPECT_EQ(term_restore_modes(fds[0]), 1);
    EXPECT_EQ(term_erase_char(), -1);
    close(fds[0]);
    close(fds[1]);
}

// term_sgr writes into buf and returns the length. Each sequence starts with the reset 0, then the
// attributes, the foreground and the background. In these cases 17 gives the same as 1 and -16 the
// same as 0. 256-colour values use 38;5 and 48;5, and RGB values are split into bytes, so 0x0ac81e
// becomes 10;200;30.
TEST(Terminal, Sequences) {
    // One buffer is reused for every sequence below.
    char buf[TERM_SEQ_MAX];
    struct Case {
        TermSgr sgr;
        const char* bytes;
    };
    // PC order in, ANSI order out: PC 1 is blue (ANSI 4), PC 4 red (ANSI 1),
    // PC 6 brown (ANSI 3), 8..15 the bright ones.
    const Case cases[] = {
        {{}, "\033[0;39;49m"},
        {{0, 1, 4}, "\033[0;34;41m"},
        {{0, 6, 3}, "\033[0;33;46m"},
        {{0, 15, 9}, "\033[0;97;104m"},
        {{0, 8, 0}, "\033[0;90;40m"},
        {{0, 17, -16}, "\033[0;34;40m"},
        {{TERM_BOLD | TERM_UNDERLINE, TERM_DEFAULT_COLOR, 2}, "\033[0;1;4;39;42m"},
        {{TERM_DIM | TERM_ITALIC | TERM_BLINK | TERM_REVERSE | TERM_INVISIBLE | TERM_STRIKE,
          TERM_COLOR_256 | 208, TERM_COLOR_256 | 22},
         "\033[0;2;3;5;7;8;9;38;5;208;48;5;22m"},
        {{0xff, TERM_COLOR_RGB | 0xffffff, TERM_COLOR_RGB | 0x0ac81e},
         "\033[0;1;2;3;4;5;7;8;9;38;2;255;255;255;48;2;10;200;30m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes + 1);
        EXPECT_EQ(std::string(buf, term_sgr(buf, c.sgr)), c.bytes);
    }
    // Row and column are zero-based going in and one-based coming out: 23,0 becomes 24;1, and
    // 0,131 becomes 1;132.
    EXPECT_EQ(std::string(buf, term_cursor_to(buf, 23, 0)), "\033[24;1H");
    EXPECT_EQ(std::string(buf, term_cursor_to(buf, 0, 131)), "\033[1;132H");
}

} // namespace
