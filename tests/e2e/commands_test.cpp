// The commands of the pager on a real terminal: every movement key and
// jump on a 10,000-line file, numbers typed before a command, keys that
// begin longer bindings, the file list commands, follow mode on a growing
// file, a file rewritten while shown, and a pipe on standard input. Each
// step checks the rows a person would see.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 24;
constexpr int TEXT_ROWS = ROWS - 1;

std::string lines_of(const std::string& word, int first, int last) {
    std::string text;
    for (int i = first; i <= last; i++)
        text += word + " " + std::to_string(i) + "\n";
    return text;
}

PtyRun run_on(std::vector<std::string> args) {
    PtyRun run;
    run.args = std::move(args);
    run.rows = ROWS;
    return run;
}

// Whether the text rows show "word top", "word top+1", ... down to the
// last text row (rows past last_line blank, as after the end of a file);
// with no word, the bare numbers.
bool shows(PtyScreen& screen, int top, const std::string& word = "line", int last_line = 1 << 30,
           int timeout_ms = 5000) {
    std::string prefix = word.empty() ? "" : word + " ";
    return screen.wait_for(
        [&] {
            for (int r = 0; r < TEXT_ROWS; r++) {
                int n = top + r;
                std::string want = n <= last_line ? prefix + std::to_string(n) : "";
                if (screen.row(r) != want) return false;
            }
            return true;
        },
        timeout_ms);
}

// Whether the bottom row (the prompt or a message) comes to read text.
bool bottom_is(PtyScreen& screen, const std::string& text) {
    return screen.wait_for([&] { return screen.row(ROWS - 1) == text; });
}

// Whether the prompt shows the end of a file reopened while it was
// followed: a reopened file is new, so its first prompt names it, unless
// the loop drew one between the reopening and the Ctrl-C.
bool reopened_at_end(PtyScreen& screen, const std::string& name) {
    return screen.wait_for([&] {
        std::string bottom = screen.row(ROWS - 1);
        return bottom == "(END)" || bottom == name + " (END)";
    });
}

// Keys to send, and the line then on the top row (of a "word N" file).
struct TopStep {
    const char* keys;
    int top;
    const char* word = "line";
};

// Sends each step's keys; fails at the first whose screen does not come,
// showing it. The prompt is back after each: ":", or "(END)" with the end
// of the file on the screen.
testing::AssertionResult top_steps(PtyScreen& screen, const std::vector<TopStep>& steps) {
    for (const TopStep& s : steps) {
        screen.send(s.keys);
        std::string prompt = screen.row(ROWS - 1);
        if (!shows(screen, s.top, s.word) || !screen.wait_idle() ||
            (prompt = screen.row(ROWS - 1), prompt != ":" && prompt != "(END)"))
            return testing::AssertionFailure()
                   << "after " << testing::PrintToString(std::string(s.keys)) << ":\n"
                   << screen.dump();
    }
    return testing::AssertionSuccess();
}

// Keys to send, and what the bottom row then reads.
struct BottomStep {
    const char* keys;
    const char* bottom;
};

// Sends each step's keys; fails at the first whose bottom row does not
// come, showing the screen.
testing::AssertionResult bottom_steps(PtyScreen& screen, const std::vector<BottomStep>& steps) {
    for (const BottomStep& s : steps) {
        screen.send(s.keys);
        if (!bottom_is(screen, s.bottom) || !screen.wait_idle())
            return testing::AssertionFailure()
                   << "after " << testing::PrintToString(std::string(s.keys)) << ":\n"
                   << screen.dump();
    }
    return testing::AssertionSuccess();
}

// The line of a "line N" file that holds byte offset pos.
int line_holding(const std::string& text, size_t pos) {
    int line = 1;
    for (size_t i = 0; i < pos && i < text.size(); i++)
        if (text[i] == '\n') line++;
    return line;
}

class CommandsTest : public testing::Test {
  protected:
    TempDir dir;
    std::string big_text = lines_of("line", 1, 10000);
    std::string big = dir.write("big.txt", big_text);

    // Three files of lines "alpha N", "beta N" and "gamma N".
    std::vector<std::string> three_files(int lines) {
        return {dir.write("a.txt", lines_of("alpha", 1, lines)),
                dir.write("b.txt", lines_of("beta", 1, lines)),
                dir.write("c.txt", lines_of("gamma", 1, lines))};
    }
};

} // namespace

TEST_F(CommandsTest, MovementKeysOnALongFile) {
    PtyScreen jorp(run_on({big}));
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    ASSERT_TRUE(top_steps(jorp, {
                                    {" ", 24},
                                    {"f", 47},
                                    {"b", 24},
                                    {"d", 36},
                                    {"u", 24},
                                    {"j", 25},
                                    {"k", 24},
                                    {"\r", 25},
                                    {"y", 24},
                                    {"J", 25},
                                    {"K", 24},
                                    {"z", 47},
                                    {"w", 24},
                                    {"\x1b[B", 25},
                                    {"\x1b[A", 24},
                                    {"\x1b[6~", 47},
                                    {"\x1b[5~", 24},
                                    {"\x1bv", 1},
                                    {"G", 10001 - TEXT_ROWS},
                                    {"g", 1},
                                    {"1234g", 1234},
                                    {"r", 1234},
                                    {"\x0c", 1234},
                                    {"R", 1234},
                                    {"\x1b>", 10001 - TEXT_ROWS},
                                    {"<", 1},
                                }));
    EXPECT_EQ(jorp.bells(), 0);
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, PercentagesAndByteOffsets) {
    PtyScreen jorp(run_on({big}));
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    ASSERT_TRUE(top_steps(jorp, {
                                    {"50%", line_holding(big_text, big_text.size() / 2)},
                                    {".5p", line_holding(big_text, big_text.size() / 200)},
                                    {"0p", 1},
                                    {"100P", line_holding(big_text, 100)},
                                    {"70000P", line_holding(big_text, 70000)},
                                }));
    // Above 100 is 100: the end of the file on the jump-target row.
    jorp.send("150p");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "line 10000" && jorp.row(1) == "~"; }))
        << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, NumbersBeforeCommands) {
    PtyScreen jorp(run_on({big}));
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    jorp.send("5");
    // The number is typed on the bottom row after a colon.
    ASSERT_TRUE(bottom_is(jorp, ":5")) << jorp.dump();
    ASSERT_TRUE(top_steps(jorp, {
                                    {"\r", 6},
                                    {"3d", 9},
                                    {"d", 12},   // the half window stays 3
                                    {"10z", 22}, // the window becomes 10 rows
                                    {" ", 32},
                                    {"2b", 30},
                                    {"20G", 20},
                                }));
    // Erasing the only digit abandons the number without a bell.
    jorp.send("7\x7f");
    ASSERT_TRUE(jorp.wait_idle());
    EXPECT_EQ(jorp.row(ROWS - 1), ":");
    jorp.send("j");
    ASSERT_TRUE(shows(jorp, 21)) << jorp.dump();
    EXPECT_EQ(jorp.bells(), 0);
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, UnboundKeysAndCtrlCRingAndChangeNothing) {
    PtyScreen jorp(run_on({big}));
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    jorp.send("X");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.bells() == 1; })) << jorp.dump();
    // ESC begins longer bindings; ESC x is none of them.
    jorp.send("\x1bx");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.bells() == 2; })) << jorp.dump();
    // A number is forgotten by an unbound key.
    jorp.send("5X");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.bells() == 3; })) << jorp.dump();
    jorp.send("j");
    ASSERT_TRUE(shows(jorp, 2)) << jorp.dump();
    jorp.send("\x03");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.bells() == 4; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle());
    EXPECT_EQ(jorp.row(ROWS - 1), ":");
    ASSERT_TRUE(shows(jorp, 2)) << jorp.dump();
    // Ctrl-C while a number is typed abandons it.
    jorp.send("9\x03");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.bells() == 5; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle());
    jorp.send("j");
    ASSERT_TRUE(shows(jorp, 3)) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, ForcedMovesGoPastTheEnds) {
    std::string f = dir.write("f.txt", lines_of("line", 1, 40));
    PtyScreen jorp(run_on({f}));
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    jorp.send("G");
    ASSERT_TRUE(shows(jorp, 18)) << jorp.dump();
    // ESC SPACE moves on even at the end: the last line goes up to the top,
    // with the rows after the end below it.
    jorp.send("\x1b ");
    ASSERT_TRUE(jorp.wait_for([&] {
        return jorp.row(0) == "line 40" && jorp.row(TEXT_ROWS - 1) == "~";
    })) << jorp.dump();
    jorp.send("g");
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle());
    jorp.send("k"); // at the top: only the bell
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.bells() == 1; })) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, QuitKeys) {
    for (const char* keys : {"q", "Q", ":q", ":Q", "ZZ"}) {
        SCOPED_TRACE(keys);
        PtyScreen jorp(run_on({big}));
        ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
        jorp.send(keys);
        EXPECT_EQ(jorp.wait_exit(), 0);
    }
}

TEST_F(CommandsTest, VersionWaitsForAKey) {
    PtyScreen jorp(run_on({big}));
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    jorp.send("V");
    ASSERT_TRUE(bottom_is(jorp, "jorp 444  (press RETURN)")) << jorp.dump();
    // The key that dismisses the message runs as a command.
    jorp.send("j");
    ASSERT_TRUE(shows(jorp, 2)) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, FileListCommands) {
    PtyScreen jorp(run_on(three_files(50)));
    ASSERT_TRUE(shows(jorp, 1, "alpha")) << jorp.dump();
    struct Step {
        const char* keys;
        const char* word;
        int top;
    };
    const Step steps[] = {
        {":n", "beta", 1},
        {"j", "beta", 2},
        {":n", "gamma", 1},
        {":p", "beta", 2},
        {"2:p", "beta", 2}, // no second previous file: the message, then the
                            // file as it was
        {"\r", "beta", 2},
        {":p", "alpha", 1},
        {"2:n", "gamma", 1},
        {"1:x", "alpha", 1},
        {"3:x", "gamma", 1},
        {":x", "alpha", 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keys);
        jorp.send(s.keys);
        if (std::string(s.keys) == "2:p") {
            ASSERT_TRUE(bottom_is(jorp, "No (2-th) previous file  (press RETURN)")) << jorp.dump();
            continue;
        }
        ASSERT_TRUE(shows(jorp, s.top, s.word)) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle());
    }
    jorp.send("3:n");
    ASSERT_TRUE(bottom_is(jorp, "No (3-th) next file  (press RETURN)")) << jorp.dump();
    jorp.send("\r");
    jorp.send("9:x");
    ASSERT_TRUE(bottom_is(jorp, "No such file  (press RETURN)")) << jorp.dump();
    jorp.send("\r");
    // :d takes alpha out of the list and shows its neighbour where it was
    // left.
    jorp.send(":d");
    ASSERT_TRUE(shows(jorp, 2, "beta")) << jorp.dump();
    jorp.send(":p");
    ASSERT_TRUE(bottom_is(jorp, "No previous file  (press RETURN)")) << jorp.dump();
    jorp.send("\r");
    jorp.send(":n");
    ASSERT_TRUE(shows(jorp, 1, "gamma")) << jorp.dump();
    jorp.send(":n");
    ASSERT_TRUE(bottom_is(jorp, "No next file  (press RETURN)")) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, ExamineOpensAListOfNames) {
    std::string a = dir.write("a.txt", lines_of("alpha", 1, 50));
    dir.write("b.txt", lines_of("beta", 1, 50));
    PtyRun run = run_on({a});
    run.cwd = dir.path();
    PtyScreen jorp(run);
    ASSERT_TRUE(shows(jorp, 1, "alpha")) << jorp.dump();
    jorp.send("E");
    ASSERT_TRUE(bottom_is(jorp, "Examine:")) << jorp.dump();
    jorp.send("missing.txt b.txt\r");
    // The name that does not exist is reported; the other one opens.
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.contains("missing.txt"); })) << jorp.dump();
    jorp.send("\r");
    ASSERT_TRUE(shows(jorp, 1, "beta")) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle());
    jorp.send(":e");
    ASSERT_TRUE(bottom_is(jorp, "Examine:")) << jorp.dump();
    jorp.send("a.txt\r");
    ASSERT_TRUE(shows(jorp, 1, "alpha")) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, FollowShowsAppendedLinesUntilCtrlC) {
    std::string f = dir.write("log.txt", lines_of("line", 1, 5));
    PtyScreen jorp(run_on({f}));
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(4) == "line 5"; })) << jorp.dump();
    // After a repaint the rows below the short file are tilde rows: F goes
    // on after its last line all the same.
    jorp.send("r");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(5) == "~"; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle());
    jorp.send("F");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.contains("Waiting for data"); })) << jorp.dump();
    {
        std::ofstream out(f, std::ios::app);
        out << lines_of("line", 6, 40);
    }
    ASSERT_TRUE(shows(jorp, 40 - TEXT_ROWS + 1)) << jorp.dump();
    {
        std::ofstream out(f, std::ios::app);
        out << lines_of("line", 41, 42);
    }
    ASSERT_TRUE(shows(jorp, 42 - TEXT_ROWS + 1)) << jorp.dump();
    jorp.send("\x03");
    ASSERT_TRUE(bottom_is(jorp, "(END)")) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle());
    jorp.send("g");
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, FollowOnAnEmptyFileWaitsForItsFirstLines) {
    std::string f = dir.write("empty.txt", "");
    PtyScreen jorp(run_on({f}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("F");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.contains("Waiting for data"); })) << jorp.dump();
    {
        std::ofstream out(f, std::ios::app);
        out << lines_of("line", 1, 3);
    }
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.contains("line 3"); })) << jorp.dump();
    jorp.send("\x03");
    ASSERT_TRUE(bottom_is(jorp, "(END)")) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, FollowedFileTruncatedShowsItsNewEnd) {
    std::string f = dir.write("log.txt", lines_of("old", 1, 60));
    PtyScreen jorp(run_on({f}));
    ASSERT_TRUE(shows(jorp, 1, "old")) << jorp.dump();
    jorp.send("F");
    ASSERT_TRUE(shows(jorp, 60 - TEXT_ROWS + 1, "old")) << jorp.dump();
    {
        // Rotation by copy and truncate, then new lines.
        std::ofstream out(f, std::ios::trunc);
        out << lines_of("new", 1, 30);
    }
    ASSERT_TRUE(shows(jorp, 30 - TEXT_ROWS + 1, "new")) << jorp.dump();
    jorp.send("\x03");
    ASSERT_TRUE(reopened_at_end(jorp, f)) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, FollowNameReopensARotatedLog) {
    std::string f = dir.write("log.txt", lines_of("old", 1, 60));
    PtyScreen jorp(run_on({"--follow-name", f}));
    ASSERT_TRUE(shows(jorp, 1, "old")) << jorp.dump();
    jorp.send("F");
    ASSERT_TRUE(shows(jorp, 60 - TEXT_ROWS + 1, "old")) << jorp.dump();
    // Rotation by renaming: the old file moves away, a new one takes its
    // name.
    ASSERT_EQ(rename(f.c_str(), (f + ".1").c_str()), 0);
    dir.write("log.txt", lines_of("new", 1, 40));
    ASSERT_TRUE(shows(jorp, 40 - TEXT_ROWS + 1, "new")) << jorp.dump();
    jorp.send("\x03");
    ASSERT_TRUE(reopened_at_end(jorp, f)) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// Ctrl-C pressed at once after the followed file changed, before jorp
// has drawn (or even read) the change: the screen it leaves shows the end
// of the file as it is now, never a screen half drawn or stale.
TEST_F(CommandsTest, FollowStoppedShowsTheFileAsItNowIs) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        void (*change)(TempDir& dir, const std::string& f);
        int last;
        const char* word;
    };
    const Case cases[] = {
        {"appended",
         {},
         [](TempDir&, const std::string& f) {
             std::ofstream(f, std::ios::app) << lines_of("old", 61, 100);
         },
         100,
         "old"},
        {"cut and written again",
         {},
         [](TempDir&, const std::string& f) {
             std::ofstream(f, std::ios::trunc) << lines_of("new", 1, 40);
         },
         40,
         "new"},
        {"replaced, followed by name",
         {"--follow-name"},
         [](TempDir& d, const std::string& f) {
             ASSERT_EQ(rename(f.c_str(), (f + ".1").c_str()), 0);
             d.write("log.txt", lines_of("new", 1, 40));
         },
         40,
         "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        std::string f = d.write("log.txt", lines_of("old", 1, 60));
        std::vector<std::string> args = c.options;
        args.push_back(f);
        PtyScreen jorp(run_on(args));
        ASSERT_TRUE(shows(jorp, 1, "old")) << jorp.dump();
        jorp.send("F");
        ASSERT_TRUE(jorp.wait_for([&] { return jorp.contains("Waiting for data"); }))
            << jorp.dump();
        ASSERT_TRUE(shows(jorp, 60 - TEXT_ROWS + 1, "old")) << jorp.dump();
        c.change(d, f);
        jorp.send("\x03");
        ASSERT_TRUE(shows(jorp, c.last - TEXT_ROWS + 1, c.word)) << jorp.dump();
        ASSERT_TRUE(reopened_at_end(jorp, f)) << jorp.dump();
        jorp.send("q");
        EXPECT_EQ(jorp.wait_exit(), 0);
    }
}

TEST_F(CommandsTest, FileRewrittenShorterWhileShown) {
    std::string f = dir.write("f.txt", lines_of("old", 1, 100));
    PtyScreen jorp(run_on({f}));
    ASSERT_TRUE(shows(jorp, 1, "old")) << jorp.dump();
    {
        std::ofstream out(f, std::ios::trunc);
        out << lines_of("new", 1, 30);
    }
    jorp.send("R");
    ASSERT_TRUE(shows(jorp, 1, "new")) << jorp.dump();
    jorp.send("G");
    ASSERT_TRUE(shows(jorp, 30 - TEXT_ROWS + 1, "new")) << jorp.dump();
    {
        std::ofstream out(f, std::ios::trunc);
        out << lines_of("newer", 1, 20); // fewer bytes than the 30 lines before
    }
    // G alone finds the end of the shorter file, and its text: the last
    // line on the last row, the rows above the first one empty.
    jorp.send("G");
    ASSERT_TRUE(jorp.wait_for([&] {
        return jorp.row(0) == "~" && jorp.row(3) == "newer 1" &&
               jorp.row(TEXT_ROWS - 1) == "newer 20";
    })) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, PipeOnStandardInput) {
    PtyRun run = run_on({});
    run.stdin_command = "seq 1 5000 | sed 's/^/line /'";
    PtyScreen jorp(run);
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    jorp.send(" ");
    ASSERT_TRUE(shows(jorp, 24)) << jorp.dump();
    jorp.send("G");
    ASSERT_TRUE(shows(jorp, 5001 - TEXT_ROWS)) << jorp.dump();
    jorp.send("100g");
    ASSERT_TRUE(shows(jorp, 100)) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// A pipe of a gigabyte: G reads it to its end, and every block is kept, so
// that the first lines and one in the middle are shown again from memory.
TEST_F(CommandsTest, GOnAGigabytePipeReachesItsEndAndKeepsEveryLine) {
    constexpr int LAST = 120000000; // 1.09 GB of numbered lines
    PtyRun run = run_on({});
    run.stdin_command = "seq 1 " + std::to_string(LAST);
    PtyScreen jorp(run);
    ASSERT_TRUE(shows(jorp, 1, "")) << jorp.dump();
    jorp.send("G");
    // Fresh memory can be slow to come on a busy machine.
    ASSERT_TRUE(shows(jorp, LAST - TEXT_ROWS + 1, "", LAST, 120000)) << jorp.dump();
    EXPECT_TRUE(bottom_is(jorp, "(END)")) << jorp.dump();
    jorp.send("g");
    EXPECT_TRUE(shows(jorp, 1, "")) << jorp.dump();
    jorp.send("60000000g");
    EXPECT_TRUE(shows(jorp, 60000000, "", LAST, 30000)) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, EveryFileCommandRunsOnTheNextFile) {
    PtyScreen jorp(run_on(three_files(100)));
    ASSERT_TRUE(shows(jorp, 1, "alpha")) << jorp.dump();
    jorp.send("+");
    ASSERT_TRUE(bottom_is(jorp, "+")) << jorp.dump();
    jorp.send("G\r");
    ASSERT_TRUE(jorp.wait_idle());
    jorp.send(":n");
    ASSERT_TRUE(shows(jorp, 101 - TEXT_ROWS, "beta")) << jorp.dump();
    // A number without its command: once the pushed-back keys run out on
    // a file not shown yet, it is a line to go to.
    jorp.send("++40\r");
    ASSERT_TRUE(jorp.wait_idle());
    jorp.send(":n");
    ASSERT_TRUE(shows(jorp, 40, "gamma")) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, SearchAndOptionPromptsShowTheirModifiers) {
    PtyScreen jorp(run_on({big}));
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    ASSERT_TRUE(
        bottom_steps(jorp, {
                               {"/", "/"},
                               {"!", "Non-match /"},
                               {"\x05", "Non-match EOF-ignore /"},
                               {"!", "EOF-ignore /"},
                               {"x!", "EOF-ignore /x!"}, // after the first text key, ! is text
                               {"\x07", ":"},            // Ctrl-G abandons the line
                               {"?", "?"},
                               {"\x07", ":"},
                               {"\x1b/", "EOF-ignore /"}, // ESC / pushes back *
                               {"\x07", ":"},
                               {"&", "&/"},
                               {"*", "&/*"}, // no modifier of the filter
                               {"\x07", ":"},
                               {"&\x12", "Regex-off &/"},
                               {"\x07", ":"},
                               {"-", "-"},
                               {"+", "-+"},
                               {"-", "--+"},
                               {"\x07", ":"},
                               {"-\x10", "-(P)"},
                               {"!", "-!"},
                               {"\x7f", ":"}, // any other key would name the option
                               {"_", "_"},
                               {"_", "__"},
                               {"\x07", ":"},
                               {"E", "Examine:"},
                               {"\x07", ":"},
                               {"m", "mark:"},
                               {"\r", ":"}, // RETURN ends the mark command silently
                               {"'", "goto mark:"},
                               {"\x7f", ":"},
                               {"|", "|mark:"},
                               {"\x7f", ":"},
                               // ESC ^F reads two bracket characters, then runs at
                               // once; { brings both with it.
                               {"\x1b\x06", "Brackets:"},
                               {"<", "Brackets: <"},
                               {">", "No bracket in top line  (press RETURN)"},
                               {"\r", ":"},
                               {"{", "No bracket in top line  (press RETURN)"},
                               {"\r", ":"},
                           }));
    EXPECT_EQ(jorp.bells(), 0);
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, HelpAndBackWithTheShiftOfBefore) {
    std::string wide = dir.write("wide.txt", "0123456789abcdefghij\n" + lines_of("line", 2, 100));
    PtyScreen jorp(run_on({wide}));
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "0123456789abcdefghij"; }))
        << jorp.dump();
    jorp.send("10\x1b)"); // shift right by 10 columns
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "abcdefghij"; })) << jorp.dump();
    jorp.send("h");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.contains("help"); })) << jorp.dump();
    jorp.send("q");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "abcdefghij"; })) << jorp.dump();
    jorp.send("\x1b("); // back by the same 10 columns
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "0123456789abcdefghij"; }))
        << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, OptionAndSecureModeMessages) {
    PtyRun run = run_on({big});
    run.env = {"JORPSECURE=1"};
    PtyScreen jorp(run);
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    const char* refused = "Command not available  (press RETURN)";
    ASSERT_TRUE(bottom_steps(jorp, {{"E", refused},
                                    {"\r", ":"},
                                    {"!", refused},
                                    {"\r", ":"},
                                    {"|", refused},
                                    {"\r", ":"},
                                    {"v", refused},
                                    {"\r", ":"}}));
    jorp.send("--\r");
    ASSERT_TRUE(bottom_is(jorp, "There is no -- option  (press RETURN)")) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, StartUpNumberWithoutItsCommandIsALine) {
    PtyScreen jorp(run_on({"+50", big}));
    ASSERT_TRUE(shows(jorp, 50)) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle());
    EXPECT_EQ(jorp.row(ROWS - 1), big);
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, OptionCommandByLetterAndByName) {
    PtyScreen jorp(run_on({big}));
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    ASSERT_TRUE(
        bottom_steps(jorp, {
                               {"-i", "Ignore case in searches  (press RETURN)"},
                               {"\r", ":"},
                               {"-+i", "Case is significant in searches  (press RETURN)"},
                               {"\r", ":"},
                               {"_i", "Case is significant in searches  (press RETURN)"},
                               {"\r", ":"},
                               {"-\x10i", ":"}, // quiet: no report
                               // A long name is completed as soon as the typed part is unique.
                               {"--quit-a", "--quit-at-eof"},
                               {"\x7f", ":"}, // erasing after the completion abandons the command
                               {"--QUIT-A", "--QUIT-AT-EOF"},
                               // Typed in capitals, the name stands for the capital letter (-E).
                               {"\r", "Quit immediately at end-of-file  (press RETURN)"},
                               {"\r", ":"},
                               {"--nosuch\r", "There is no --nosuch option  (press RETURN)"},
                               {"\r", ":"},
                               {"-z", "Scroll window size:"},
                               {"5\r", "Scroll window size is 5 lines  (press RETURN)"},
                           }));
    // The new window size counts for the next screenful.
    jorp.send("\r ");
    ASSERT_TRUE(shows(jorp, 6)) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, SearchesRepeatsAndTheFilter) {
    PtyScreen jorp(run_on({big}));
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    ASSERT_TRUE(top_steps(jorp, {
                                    {"/line 500\r", 500},
                                    {"n", 5000},
                                    {"N", 500}, // the other way, this once
                                    {"n", 5000},
                                    {"2?line 77\r", 778}, // the second match backwards
                                }));
    ASSERT_TRUE(bottom_steps(jorp, {{"/zzz\r", "Pattern not found  (press RETURN)"}, {"\r", ":"}}));
    // The filter shows only the lines that match, from the top line on.
    jorp.send("&line 77\r");
    ASSERT_TRUE(jorp.wait_for([&] {
        return jorp.row(0) == "line 778" && jorp.row(2) == "line 7700" &&
               jorp.row(ROWS - 1) == "& :";
    })) << jorp.dump();
    jorp.send("&\r");
    ASSERT_TRUE(shows(jorp, 778)) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, MarksWithinAFileAndBackFromAJump) {
    PtyScreen jorp(run_on({big}));
    ASSERT_TRUE(shows(jorp, 1)) << jorp.dump();
    ASSERT_TRUE(bottom_steps(jorp, {{"'a", "Mark not set  (press RETURN)"},
                                    {"\r", ":"},
                                    {"m1", "Invalid mark letter  (press RETURN)"},
                                    {"\r", ":"},
                                    {"'1", "Invalid mark letter  (press RETURN)"},
                                    {"\r", ":"}}));
    ASSERT_TRUE(top_steps(jorp, {
                                    {"''", 1}, // before any jump: the top of the file
                                    {"1234g", 1234},
                                    {"ma", 1234},
                                    {"jjjmA", 1237}, // capitals are marks of their own
                                    {"G", 10001 - TEXT_ROWS},
                                    {"'a", 1234},
                                    {"''", 10001 - TEXT_ROWS}, // where the jump started
                                    {"''", 1234},
                                    {"'A", 1237},
                                    {"50%", line_holding(big_text, big_text.size() / 2)},
                                    {"''", 1237},
                                }));
    EXPECT_EQ(jorp.bells(), 0);
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(CommandsTest, MarksAcrossFiles) {
    PtyScreen jorp(run_on(three_files(100)));
    ASSERT_TRUE(shows(jorp, 1, "alpha")) << jorp.dump();
    // A file switch names the new file in the prompt: only the rows count.
    const TopStep steps[] = {
        {"10gmb", 10, "alpha"}, {":n", 1, "beta"},   {"jj", 3, "beta"},
        {"'b", 10, "alpha"}, // reopens the file of the mark
        {"''", 3, "beta"},   // the file switch set the last mark
        {":n", 1, "gamma"},     {"mc", 1, "gamma"},  {":p", 3, "beta"},
        {"'c", 1, "gamma"},     {"'b", 10, "alpha"},
    };
    for (const TopStep& s : steps) {
        SCOPED_TRACE(s.keys);
        jorp.send(s.keys);
        ASSERT_TRUE(shows(jorp, s.top, s.word)) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle());
    }
    // A file taken out of the list takes its marks with it.
    jorp.send(":d");
    ASSERT_TRUE(shows(jorp, 3, "beta")) << jorp.dump();
    ASSERT_TRUE(bottom_steps(jorp, {{"'b", "Mark not set  (press RETURN)"}, {"\r", ":"}}));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}
