// Raw mode on a pseudo-terminal: what changes, what stays, and that the
// settings come back exactly.
#include "platform/terminal_modes.h"

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// On a pseudo-terminal, saving records the erase and kill characters. Raw mode clears canonical
// input, echo, CR mapping and flow control, while keeping signals and the output flags, and reads
// one byte with no timer. Restoring brings back every flag, control character and the speed.
TEST(TerminalModes, RawAndBackAgain) {
    tmode_init();
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios before;
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    // A return of 0 means the settings were read and saved.
    ASSERT_EQ(tmode_save(slave), 0);
    EXPECT_EQ(tmode_erase_char(), before.c_cc[VERASE]);
    EXPECT_EQ(tmode_kill_char(), before.c_cc[VKILL]);

    ASSERT_EQ(tmode_raw(slave), 0);
    struct termios raw;
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl-C and Ctrl-Z must still raise signals";
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_oflag, before.c_oflag);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);

    ASSERT_EQ(tmode_restore(slave), 0);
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

// A pipe is not a terminal, so each call returns 1, and the erase character stays -1 because
// nothing was saved.
TEST(TerminalModes, NothingSavedNothingChanged) {
    tmode_init();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(tmode_save(fds[0]), 1);
    EXPECT_EQ(tmode_raw(fds[0]), 1);
    EXPECT_EQ(tmode_restore(fds[0]), 1);
    EXPECT_EQ(tmode_erase_char(), -1);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
