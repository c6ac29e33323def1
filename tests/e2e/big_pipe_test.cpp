// A pipe far bigger than the memory jorp keeps for it (jorp built with a
// 4 MiB budget): read to its end, its first line, a middle line and a
// search back to the first line all come back, from the unlinked file in
// TMPDIR; memory stays bounded; nothing is left in TMPDIR after q or
// SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"
#include "support/spill_files.h"

namespace {

// 4.5 million lines of 15 bytes: 64 MiB and more.
constexpr int LINES = 4500000;
// Far below the 64 MiB a pipe kept whole takes; the budget and the program.
constexpr long long RSS_LIMIT_KIB = 24 * 1024;
constexpr int LONG_MS = 90000;

std::string line(int n) {
    char text[32];
    snprintf(text, sizeof text, "line %09d", n);
    return text;
}

class BigPipeTest : public testing::Test {
  protected:
    PtyRun big_pipe() {
        PtyRun run;
        run.program = JORP_SMALL_SPILL_BINARY;
        run.env = {"TMPDIR=" + tmp.path()};
        run.stdin_command = "exec seq -f 'line %09.0f' 1 " + std::to_string(LINES);
        return run;
    }

    // G, to the last line: the whole pipe is read, the start is spilled.
    void read_to_the_end(PtyScreen& jorp) {
        ASSERT_TRUE(jorp.wait_for_text(line(1))) << jorp.dump();
        jorp.send("G");
        ASSERT_TRUE(jorp.wait_for_text(line(LINES), LONG_MS)) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle(LONG_MS)) << jorp.dump();
        EXPECT_EQ(unlinked_files_open(jorp.pid(), tmp.path()).size(), 1u);
        EXPECT_EQ(dir_entries(tmp.path()), 0);
        EXPECT_LT(process_resident_kib(jorp.pid()), RSS_LIMIT_KIB);
    }

    // The command's top row, once jorp waits for the next key.
    void expect_top_after(PtyScreen& jorp, const std::string& keys, const std::string& top) {
        jorp.send(keys);
        EXPECT_TRUE(jorp.wait_for([&] { return jorp.row(0) == top; }, LONG_MS)) << keys << "\n"
                                                                                << jorp.dump();
    }

    TempDir tmp;
};

} // namespace

TEST_F(BigPipeTest, EveryLineStaysReachableAndNothingIsLeftAfterQ) {
    PtyScreen jorp(big_pipe());
    read_to_the_end(jorp);
    expect_top_after(jorp, "g", line(1));
    expect_top_after(jorp, std::to_string(LINES / 2) + "g", line(LINES / 2));
    expect_top_after(jorp, "G?^line 000000001$\r", line(1));
    EXPECT_LT(process_resident_kib(jorp.pid()), RSS_LIMIT_KIB);
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
    EXPECT_EQ(dir_entries(tmp.path()), 0);
}

TEST_F(BigPipeTest, NothingIsLeftAfterSigterm) {
    PtyScreen jorp(big_pipe());
    read_to_the_end(jorp);
    jorp.signal(SIGTERM);
    EXPECT_GE(jorp.wait_exit(), 0);
    EXPECT_EQ(dir_entries(tmp.path()), 0);
}
