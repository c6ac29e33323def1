// Files that change, vanish or are odd while jorp shows them: a file cut,
// grown, replaced and deleted (also while followed), a 10 MB line with no
// newline, a 5 GiB sparse file reached past 2 and 4 GiB, the endless zero
// device, files that cannot be read. Each row leaves jorp alive with a
// screen a person can trust, ends with its designed status and gives the
// terminal back.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 24;

PtyRun run_on(std::vector<std::string> args) {
    PtyRun run;
    run.args = std::move(args);
    run.rows = ROWS;
    return run;
}

// What a person checks at a glance: the top text row, the last text row
// and the bottom row (a prompt or a message).
struct View {
    std::string top;
    std::string last;
    std::string bottom;
};

// Whether the screen comes to show the view; a prompt may also name the
// file (a reopened file's first prompt does).
bool shows(PtyScreen& jorp, const View& v, const std::string& name = "") {
    return jorp.wait_for([&] {
        std::string bottom = jorp.row(ROWS - 1);
        return jorp.row(0) == v.top && jorp.row(ROWS - 2) == v.last &&
               (bottom == v.bottom || (!name.empty() && bottom == name + " " + v.bottom));
    });
}

// Keys, and the view they bring once jorp waits for the next key.
struct Step {
    std::string keys;
    View view;
};

testing::AssertionResult steps(PtyScreen& jorp, const std::vector<Step>& list,
                               const std::string& name = "") {
    for (const Step& s : list) {
        jorp.send(s.keys);
        if (!shows(jorp, s.view, name) || !jorp.wait_idle())
            return testing::AssertionFailure()
                   << "after " << testing::PrintToString(s.keys) << ":\n"
                   << jorp.dump();
    }
    return testing::AssertionSuccess();
}

// q ends jorp with status 0 and the terminal as it was.
void quits(PtyScreen& jorp) {
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
    EXPECT_TRUE(terminal_given_back(jorp));
}

const View OLD_END = {"old 78", "old 100", "(END)"};
const View EMPTY_END = {"~", "~", "(END)"};

struct Change {
    const char* what;
    std::vector<std::string> options;
    bool followed; // the change comes while F waits, and Ctrl-C ends F
    void (*change)(const TempDir& dir, const std::string& path);
    std::vector<Step> after;
};

void cut_to_nothing(const TempDir&, const std::string& path) {
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
}

void replace_by_rename(const TempDir& dir, const std::string& path) {
    std::string other = dir.write("other", word_lines("new", 1, 50));
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
}

void delete_it(const TempDir&, const std::string& path) {
    ASSERT_EQ(unlink(path.c_str()), 0);
}

const Change CHANGES[] = {
    {"cut to nothing, then G", {}, false, cut_to_nothing, {{"G", EMPTY_END}}},
    // The flush finds the place it stood at gone: it says so, and the
    // screen after the message is the empty file's.
    {"cut to nothing, then R",
     {},
     false,
     cut_to_nothing,
     {{"R", {"old 50", "old 72", "Cannot seek to that file position  (press RETURN)"}},
      {"\r", EMPTY_END}}},
    {"grown",
     {},
     false,
     [](const TempDir&, const std::string& path) {
         std::ofstream(path, std::ios::app) << word_lines("old", 101, 200);
     },
     {{"G", {"old 178", "old 200", "(END)"}}}},
    // The descriptor jorp holds keeps the file it opened.
    {"replaced", {}, false, replace_by_rename, {{"G", OLD_END}, {"g", {"old 1", "old 23", ":"}}}},
    {"deleted", {}, false, delete_it, {{"G", OLD_END}, {"g", {"old 1", "old 23", ":"}}}},
    {"cut to nothing while followed", {}, true, cut_to_nothing, {{"\003", EMPTY_END}}},
    {"grown by 200,000 lines at once while followed",
     {},
     true,
     [](const TempDir&, const std::string& path) {
         std::ofstream(path, std::ios::app) << word_lines("old", 101, 200000);
     },
     {{"\003", {"old 199978", "old 200000", "(END)"}}}},
    {"replaced while followed", {}, true, replace_by_rename, {{"\003", OLD_END}}},
    {"deleted while followed",
     {},
     true,
     delete_it,
     {{"\003", OLD_END}, {"k", {"old 77", "old 99", ":"}}}},
    // Followed by name, a name that is gone is no new file: jorp keeps
    // showing the one it has.
    {"deleted while followed by name",
     {"--follow-name"},
     true,
     delete_it,
     {{"\003", OLD_END}, {"k", {"old 77", "old 99", ":"}}}},
};

} // namespace

TEST(FaultFilesTest, AFileChangedWhileShown) {
    for (const Change& c : CHANGES) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.write("f.txt", word_lines("old", 1, 100));
        PtyRun run = run_on(c.options);
        run.args.push_back(path);
        PtyScreen jorp(run);
        ASSERT_TRUE(steps(jorp, {{"50g", {"old 50", "old 72", ":"}}}));
        if (c.followed) {
            jorp.send("F");
            ASSERT_TRUE(jorp.wait_for_text("Waiting for data")) << jorp.dump();
            ASSERT_TRUE(shows(jorp, {"old 78", "old 100", jorp.row(ROWS - 1)})) << jorp.dump();
        }
        c.change(dir, path);
        EXPECT_TRUE(steps(jorp, c.after, path));
        quits(jorp);
    }
}

// A last line of 10 MB with no newline is shown to its end, and searched
// through, with every command working after it.
TEST(FaultFilesTest, ATenMegabyteLineWithoutANewline) {
    TempDir dir;
    std::string x80(80, 'x');
    PtyScreen jorp(run_on({dir.write("long", "first\n" + std::string(10 << 20, 'x'))}));
    ASSERT_TRUE(shows(jorp, {"first", x80, dir.path() + "/long"})) << jorp.dump();
    EXPECT_TRUE(steps(jorp, {{"G", {x80, x80, "(END)"}},
                             {"g", {"first", x80, ":"}},
                             {"/y\r", {"first", x80, "Pattern not found  (press RETURN)"}},
                             {"\r", {"first", x80, ":"}},
                             {"G?first\r", {"first", x80, ":"}}}));
    quits(jorp);
}

// A 5 GiB file that is a hole with three marker lines: at byte offsets
// 2^31 - 1, 2^32 - 1 and 2^32 + 1. Each is reached by its offset (P), the
// first two by a percentage that falls in their line. Line numbers are off
// (-n): counting the lines of 5 GiB is a row of its own.
TEST(FaultFilesTest, AFiveGibSparseFileByOffsetAndPercentage) {
    TempDir dir;
    std::string path = dir.path() + "/sparse";
    {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t{5} << 30), 0);
        // Each marker's first byte at its offset, a newline before it;
        // the last two are two bytes apart, so the middle one is "B".
        const struct {
            off_t at;
            std::string text;
        } marks[] = {{0, "head\n"},
                     {2147483647 - 1, "\nA 2^31-1\n"},
                     {4294967295 - 1, "\nB\n"},
                     {4294967297, "C 2^32+1\n"}};
        for (const auto& m : marks)
            ASSERT_EQ(pwrite(fd, m.text.data(), m.text.size(), m.at),
                      static_cast<ssize_t>(m.text.size()));
        close(fd);
    }
    PtyScreen jorp(run_on({"-n", path}));
    ASSERT_TRUE(jorp.wait_for_text("may be a binary file")) << jorp.dump();
    jorp.send("y");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "head"; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    struct Jump {
        const char* keys;
        const char* top;
        const char* second;
    };
    const Jump jumps[] = {
        {"2147483647P", "A 2^31-1", nullptr},
        {"4294967295P", "B", "C 2^32+1"},
        {"4294967297P", "C 2^32+1", nullptr},
        {"40p", "A 2^31-1", nullptr}, // 2^31: in A's line
        {"80p", "B", "C 2^32+1"},     // 2^32: B's newline
        {"g", "head", nullptr},
    };
    for (const Jump& j : jumps) {
        SCOPED_TRACE(j.keys);
        jorp.send(j.keys);
        EXPECT_TRUE(jorp.wait_for([&] {
            return jorp.row(0) == j.top && (!j.second || jorp.row(1) == j.second) &&
                   jorp.row(ROWS - 1) == ":";
        })) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    }
    quits(jorp);
}

// The zero device, opened with -f: G would read for ever; Ctrl-C gives the
// keyboard back with the rows read so far, and every command works after.
TEST(FaultFilesTest, TheZeroDeviceReadToItsEndIsStoppedByCtrlC) {
    PtyScreen jorp(run_on({"-f", "/dev/zero"}));
    std::string nuls(80, '@');
    for (size_t i = 0; i < nuls.size(); i += 2)
        nuls[i] = '^';
    ASSERT_TRUE(shows(jorp, {nuls, nuls, "/dev/zero"})) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    long long before = process_read_bytes(jorp.pid());
    jorp.send("G");
    ASSERT_TRUE(jorp.wait_for([&] { return process_read_bytes(jorp.pid()) > before + (8 << 20); }))
        << "the read to the end did not start";
    EXPECT_TRUE(steps(jorp, {{"\003", {nuls, nuls, ":"}}, {"g", {nuls, nuls, ":"}}}));
    // Both screens look alike: g is surely done once the bell of a key
    // after it has rung. Another such key then reads its byte, and a block
    // of the input at most; reading on would take megabytes meanwhile.
    auto ring = [&] {
        int bells = jorp.bells();
        jorp.send("X");
        return jorp.wait_for([&] { return jorp.bells() > bells; }) && jorp.wait_idle();
    };
    ASSERT_TRUE(ring()) << jorp.dump();
    long long after = process_read_bytes(jorp.pid());
    ASSERT_TRUE(ring()) << jorp.dump();
    EXPECT_LE(process_read_bytes(jorp.pid()), after + 1 + 8192) << "read on after Ctrl-C";
    quits(jorp);
}

// A file the system refuses to open, and one that opens but fails to read:
// each is reported, and the next file is shown.
TEST(FaultFilesTest, FilesThatCannotBeRead) {
    TempDir dir;
    std::string good = dir.write("good", "good text\n");
    // Write-only, even to root; a chmod 000 file stands in for it where
    // it is missing and jorp does not run as root.
    std::string refused = "/proc/sys/vm/compact_memory";
    if (access(refused.c_str(), F_OK) != 0) {
        refused = dir.write("refused", "secret\n");
        ASSERT_EQ(chmod(refused.c_str(), 0), 0);
    }
    const struct {
        std::string file;
        std::string message;
        std::string bottom;
    } cases[] = {
        {refused, refused + ": Permission denied", good + " (END)"},
        // Reading a process's memory at address 0 fails: EIO.
        {"/proc/self/mem", "read error  (press RETURN)",
         "/proc/self/mem (file 1 of 2) (END) - Next: " + good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        PtyScreen jorp(run_on({c.file, good}));
        ASSERT_TRUE(jorp.wait_for_text(c.message)) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.send("\r");
        EXPECT_TRUE(jorp.wait_for([&] { return jorp.row(ROWS - 1) == c.bottom; })) << jorp.dump();
        quits(jorp);
    }
}
