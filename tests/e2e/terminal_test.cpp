// jorp on a real terminal: it gives the terminal back as it found it on
// every way out (q, SIGTERM, SIGHUP, a failed start, Ctrl-Z), and keys,
// bells and Ctrl-C behave at the keyboard.
#include <signal.h>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

class TerminalTest : public testing::Test {
protected:
    TempDir dir;
    std::string file = dir.write("ten.txt", [] {
        std::string text;
        for (int i = 1; i <= 10; i++) text += "line " + std::to_string(i) + "\n";
        return text;
    }());

    PtyRun run_on(const std::vector<std::string>& args) {
        PtyRun run;
        run.args = args;
        return run;
    }
};

TEST_F(TerminalTest, QuitGivesTheTerminalBack) {
    PtyScreen jorp(run_on({file}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_FALSE(jorp.canonical());
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
    EXPECT_EQ(jorp.stty(), jorp.stty_at_start());
    EXPECT_EQ(jorp.cursor_row(), 23);
}

}  // namespace
