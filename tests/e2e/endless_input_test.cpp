// Inputs that never end or that pause: jorp reads only what a screen or a
// command asks for, and Ctrl-C during a wait for data gives the keyboard
// back at once, with what was read on the screen.
#include <signal.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/pty_screen.h"

namespace {

// Resident memory allowed after the first screen: the block cache of a
// screenful and the program itself, far below what reading on would take.
constexpr long long ENDLESS_RSS_LIMIT_KIB = 64 * 1024;

PtyRun piped(const std::string& command) {
    PtyRun run;
    run.stdin_command = command;
    return run;
}

// The first screen is shown, then jorp waits for a key: it is asleep on the
// terminal, has read nothing more while asleep, and its memory stays small.
void expect_waits_after_first_screen(PtyScreen& jorp) {
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    long long read = process_read_bytes(jorp.pid());
    EXPECT_LT(process_resident_kib(jorp.pid()), ENDLESS_RSS_LIMIT_KIB);
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(process_read_bytes(jorp.pid()), read) << "read on without a command";
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST(EndlessInputTest, AnEndlessLineIsReadOnlyForTheFirstScreen) {
    for (const char* command : {"exec cat /dev/zero", "exec tr '\\0' x < /dev/zero"}) {
        SCOPED_TRACE(command);
        PtyScreen jorp(piped(command));
        expect_waits_after_first_screen(jorp);
    }
}

TEST(EndlessInputTest, EndlessLinesAreReadOnlyForTheFirstScreen) {
    PtyScreen jorp(piped("exec yes"));
    expect_waits_after_first_screen(jorp);
}

// Standard input redirected from the endless device itself, not a pipe.
TEST(EndlessInputTest, TheZeroDeviceAsStandardInput) {
    PtyRun run;
    run.program = "/bin/sh";
    run.args = {"-c", std::string("exec '") + JORP_BINARY + "' < /dev/zero"};
    PtyScreen jorp(run);
    expect_waits_after_first_screen(jorp);
}

}  // namespace
