// Inputs that never end or that pause: jorp reads only what a screen or a
// command asks for, and Ctrl-C during a wait for data gives the keyboard
// back at once, with what was read on the screen.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"
#include "support/spill_files.h"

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

// A screen of a few rows, the tilde rows after them and the prompt.
ScreenGrid short_screen(std::vector<std::string> rows) {
    ScreenGrid g;
    g.rows = std::move(rows);
    g.rows.resize(23, "~");
    g.rows.push_back(":");
    g.cursor_row = 23;
    g.cursor_col = 1;
    return g;
}

// A pipe that pauses in the middle of a line: Ctrl-C shows the bytes read
// so far as the last line and gives the keyboard back; the line is
// completed once more data has come and a command reads it.
TEST(EndlessInputTest, APipePausedMidLineKeepsTheKeyboard) {
    TempDir dir;
    std::string go = dir.path() + "/go";
    ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
    std::string sent = dir.path() + "/sent";
    std::string start = dir.write("start", "line1\nline2\nabc");
    PtyScreen jorp(piped("cat '" + start + "'; read x < '" + go +
                         "'; printf 'def\\nline4\\n'; : > '" + sent + "'; exec sleep 600"));
    ASSERT_TRUE(jorp.wait_for_text("line2")) << jorp.dump();
    jorp.send("\003");
    ScreenGrid shown = short_screen({"line1", "line2", "abc"});
    EXPECT_TRUE(screen_is(jorp, shown));
    for (const char* key : {"g", "b", "k"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.send(key);
    }
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_TRUE(screen_is(jorp, shown));
    {
        std::ofstream feed(go);
        feed << "go\n";
    }
    ASSERT_TRUE(jorp.wait_for([&] { return access(sent.c_str(), F_OK) == 0; }));
    jorp.send("r");
    EXPECT_TRUE(screen_is(jorp, short_screen({"line1", "line2", "abcdef", "line4"})));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// Whole lines, then a pause: Ctrl-C leaves one prompt, on the bottom row,
// and moving back neither skips nor waits.
TEST(EndlessInputTest, CtrlCOnAPausedPipeLeavesOnePrompt) {
    PtyScreen jorp(piped("seq 3; exec sleep 600"));
    ASSERT_TRUE(jorp.wait_for_text("3")) << jorp.dump();
    jorp.send("\003");
    ScreenGrid shown = short_screen({"1", "2", "3"});
    EXPECT_TRUE(screen_is(jorp, shown));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("k");
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_TRUE(screen_is(jorp, shown));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// Ctrl-C during G on an endless pipe: the last lines read are shown at once
// and the keyboard is back, with nothing more read or counted unasked.
TEST(EndlessInputTest, CtrlCDuringTheReadToTheEndGivesTheKeyboardBack) {
    // Far into the pipe its bytes go to the spill file without a read.
    TempDir tmp;
    PtyRun run = piped("exec yes");
    run.env = {"TMPDIR=" + tmp.path()};
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    auto taken = [&] { return process_input_bytes(jorp.pid(), tmp.path()); };
    long long before = taken();
    jorp.send("G");
    ASSERT_TRUE(jorp.wait_for([&] { return taken() > before + (64 << 20); }));
    jorp.send("\003");
    // The screens before and after look alike: the Ctrl-C is surely done
    // once the bell of a key after it has rung.
    int bells = jorp.bells();
    jorp.send("X");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.bells() > bells; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    long long read = taken();
    ScreenGrid shown;
    shown.rows.assign(23, "y");
    shown.rows.push_back(":");
    EXPECT_TRUE(screen_is(jorp, shown));
    for (const char* key : {"k", "b", "g"}) {
        SCOPED_TRACE(key);
        jorp.send(key);
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    }
    // The three keys, at most, are all that was read meanwhile, and the
    // first block, which g brings back from the file where the start of so
    // big a pipe went.
    EXPECT_LE(taken(), read + 3 + 8192) << "read on without a command";
    EXPECT_TRUE(screen_is(jorp, shown));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

} // namespace
