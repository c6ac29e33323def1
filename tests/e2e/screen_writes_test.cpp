// What a screen update costs the terminal: jorp runs under strace, and the
// writes to the screen between two key reads are counted. A page forward is
// one write of about a screen; rows of the same colours carry no colour
// reset between them.
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

// The system calls of one run, in order: a read of a key ("read 0") or a
// write to the screen ("write 1"), each with the bytes strace shows.
struct Call {
    bool is_key_read;
    std::string bytes;
};

std::vector<Call> screen_calls(const std::string& log) {
    static const std::regex CALL(R"(^\d+ +(read|write)\(([01]), \"(.*)\"\.*, \d+\) += \d+)");
    std::vector<Call> calls;
    std::istringstream lines(read_file(log));
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, CALL)) continue;
        bool read = m[1] == "read";
        if (read != (m[2] == "0")) continue;
        calls.push_back({read, m[3]});
    }
    return calls;
}

// The writes that follow the read of the key shown as key (strace's form),
// up to the next key read.
std::vector<std::string> writes_after_key(const std::vector<Call>& calls, const std::string& key) {
    std::vector<std::string> writes;
    bool after = false;
    for (const Call& c : calls) {
        if (c.is_key_read) {
            if (after) break;
            after = c.bytes == key;
        } else if (after) {
            writes.push_back(c.bytes);
        }
    }
    return writes;
}

TEST(ScreenWrites, APageForwardIsOneWriteWithoutRepeatedColourResets) {
    TempDir dir;
    std::string text;
    for (int i = 1; i <= 200; i++)
        text += "line " + std::to_string(i) + "\n";
    std::string file = dir.write("lines.txt", text);
    std::string log = dir.path() + "/strace.log";
    PtyRun run;
    run.program = "/usr/bin/strace";
    // -s: the whole screen in the log, to look for colour resets in it.
    run.args = {"-f", "-qq", "-s",        "100000", "-e", "trace=read,write",
                "-o", log,   JORP_BINARY, file};
    // LeakSanitizer cannot work under a tracer.
    add_asan_option(&run, "detect_leaks=0");
    PtyScreen screen(run);
    ASSERT_TRUE(screen.started());
    pid_t jorp = screen.find_process("jorp");
    ASSERT_GT(jorp, 0);
    ASSERT_TRUE(screen.wait_for_text("line 23"));
    ASSERT_TRUE(screen.wait_idle(PTY_WAIT_MS, jorp)) << screen.dump();
    screen.send(" ");
    ASSERT_TRUE(screen.wait_for_text("line 46")) << screen.dump();
    ASSERT_TRUE(screen.wait_idle(PTY_WAIT_MS, jorp)) << screen.dump();
    screen.send("q");
    ASSERT_EQ(screen.wait_exit(), 0);

    std::vector<std::string> writes = writes_after_key(screen_calls(log), " ");
    ASSERT_EQ(writes.size(), 1u) << read_file(log);
    const std::string& page = writes[0];
    EXPECT_NE(page.find("line 24"), std::string::npos) << page;
    EXPECT_NE(page.find("line 46"), std::string::npos) << page;
    // Colours change at most for the prompt (on and off), not once per
    // row: strace shows ESC as \33.
    static const std::regex SGR(R"(\\33\[[0-9;:]*m)");
    auto sgrs =
        std::distance(std::sregex_iterator(page.begin(), page.end(), SGR), std::sregex_iterator());
    EXPECT_LE(sgrs, 2) << page;
}

} // namespace
