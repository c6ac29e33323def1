// Resizing the terminal while paging: jorp measures the terminal again and
// paints the screen anew from the same top line, so that the screen equals
// a fresh start at the new size moved to that line.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

// Lines of 6 to 39 columns: one row each at every width tried.
std::string short_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; i++)
        text += "line " + std::to_string(i) + " " + std::string(i % 30, '.') + "\n";
    return text;
}

PtyRun run_on(const std::string& file, int rows, int cols, std::vector<std::string> options = {}) {
    PtyRun run;
    run.args = std::move(options);
    run.args.push_back(file);
    run.rows = rows;
    run.cols = cols;
    return run;
}

struct Size {
    int rows;
    int cols;
};
constexpr Size NEW_SIZES[] = {{10, 40}, {50, 132}};

// Everything the screen shows now, cursor included.
ScreenGrid grid_of(const PtyScreen& screen) {
    ScreenGrid grid;
    for (int r = 0; r < screen.rows(); r++)
        grid.rows.push_back(screen.row(r));
    grid.cursor_row = screen.cursor_row();
    grid.cursor_col = screen.cursor_col();
    return grid;
}

// Waits until every key sent so far has been taken: a search line begun
// and abandoned after them shows on the bottom row only then.
testing::AssertionResult settled(PtyScreen& screen) {
    int bottom = screen.rows() - 1;
    screen.send("/");
    if (screen.wait_for([&] { return screen.row(bottom) == "/"; })) {
        screen.send("\x07");
        if (screen.wait_for([&] { return screen.row(bottom) != "/"; }) && screen.wait_idle())
            return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "keys not taken:\n" << screen.dump();
}

// The screen of a fresh start at size after keys, with nothing left to
// draw.
ScreenGrid fresh_screen(const PtyRun& run, const std::string& keys) {
    PtyScreen fresh(run);
    EXPECT_TRUE(fresh.wait_idle()) << fresh.dump();
    fresh.send(keys);
    EXPECT_TRUE(settled(fresh));
    return grid_of(fresh);
}

// Whether the process sleeps (in a read of its input, here).
bool asleep(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'S';
}

} // namespace

TEST(ResizeTest, TheScreenEqualsAFreshStartAtTheNewSize) {
    TempDir dir;
    std::string file = dir.write("lines.txt", short_lines(300));
    for (Size size : NEW_SIZES) {
        SCOPED_TRACE(testing::Message() << size.rows << "x" << size.cols);
        PtyScreen fresh(run_on(file, size.rows, size.cols));
        ASSERT_TRUE(fresh.wait_idle()) << fresh.dump();
        fresh.send("jjjjj");
        ASSERT_TRUE(fresh.wait_for([&] { return fresh.row(0) == "line 6 ......"; }))
            << fresh.dump();
        ASSERT_TRUE(fresh.wait_idle()) << fresh.dump();

        PtyScreen jorp(run_on(file, 24, 80));
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.send("jjjjj");
        ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "line 6 ......"; })) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.resize(size.rows, size.cols);
        EXPECT_TRUE(screen_is(jorp, grid_of(fresh)));
        jorp.send("q");
        EXPECT_EQ(jorp.wait_exit(), 0);
    }
}

// Going on after the resize pages by the new height.
TEST(ResizeTest, PagingGoesOnAtTheNewHeight) {
    TempDir dir;
    std::string file = dir.write("lines.txt", short_lines(300));
    PtyScreen jorp(run_on(file, 24, 80));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.resize(10, 40);
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(8).rfind("line 9 ", 0) == 0; })) << jorp.dump();
    jorp.send(" ");
    EXPECT_TRUE(jorp.wait_for([&] {
        return jorp.row(0).rfind("line 10 ", 0) == 0 && jorp.row(8).rfind("line 18 ", 0) == 0;
    })) << jorp.dump();
}

// What the bottom row holds is drawn again on the new bottom row, over the
// text rows of a fresh start: a command line being typed (which then goes
// on where it was) and a message waiting for RETURN. Once the line is
// abandoned or the message dismissed, the whole screen is a fresh start's.
TEST(ResizeTest, TheBottomRowIsDrawnAgainAtTheNewSize) {
    TempDir dir;
    std::string file = dir.write("lines.txt", short_lines(300));
    struct Case {
        const char* keys;
        const char* bottom;
        int cursor_col;   // -1: not checked
        const char* more; // typed after the resize, null for nothing
        const char* more_bottom;
        const char* leave;
    };
    const Case cases[] = {
        {"/abc", "/abc", 4, "d", "/abcd", "\x07"},
        {"/zzz\r", "Pattern not found  (press RETURN)", -1, nullptr, nullptr, "\r"},
    };
    for (const Case& c : cases) {
        for (Size size : NEW_SIZES) {
            SCOPED_TRACE(testing::Message() << c.bottom << " " << size.rows << "x" << size.cols);
            ScreenGrid fresh = fresh_screen(run_on(file, size.rows, size.cols), "jjjjj");
            PtyScreen jorp(run_on(file, 24, 80));
            ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
            jorp.send(std::string("jjjjj") + c.keys);
            ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(23) == c.bottom; })) << jorp.dump();
            ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
            jorp.resize(size.rows, size.cols);
            ScreenGrid shown = fresh;
            shown.rows.back() = c.bottom;
            shown.cursor_col = c.cursor_col;
            if (c.cursor_col < 0) shown.cursor_row = -1;
            EXPECT_TRUE(screen_is(jorp, shown));
            if (c.more) {
                jorp.send(c.more);
                shown.rows.back() = c.more_bottom;
                shown.cursor_col += static_cast<int>(std::string(c.more).size());
                EXPECT_TRUE(screen_is(jorp, shown));
            }
            ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
            jorp.send(c.leave);
            EXPECT_TRUE(screen_is(jorp, fresh));
            jorp.send("q");
            EXPECT_EQ(jorp.wait_exit(), 0);
        }
    }
}

// A question waiting for its answer is asked again on the new bottom row;
// the answer is taken and the screen then painted at the new size. The
// sizes are wide enough for the question on one row.
TEST(ResizeTest, AQuestionIsAskedAgainAtTheNewSize) {
    TempDir dir;
    dir.write("lines.txt", short_lines(300));
    dir.write("b", std::string("\x01\x02\x03\x04\x05\x06\x07\n", 8) + short_lines(40));
    const std::string question = "\"b\" may be a binary file.  See it anyway?";
    for (Size size : {Size{50, 132}, Size{10, 50}}) {
        SCOPED_TRACE(testing::Message() << size.rows << "x" << size.cols);
        PtyRun forced = run_on("b", size.rows, size.cols, {"-f", "lines.txt"});
        forced.cwd = dir.path();
        ScreenGrid fresh = fresh_screen(forced, ":n");
        PtyRun run = run_on("b", 24, 80, {"lines.txt"});
        run.cwd = dir.path();
        PtyScreen jorp(run);
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.send(":n");
        ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(23) == question; })) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.resize(size.rows, size.cols);
        EXPECT_TRUE(jorp.wait_for([&] {
            return jorp.row(size.rows - 1) == question && jorp.cursor_row() == size.rows - 1 &&
                   jorp.cursor_col() == static_cast<int>(question.size()) + 1;
        })) << jorp.dump();
        jorp.send("y");
        EXPECT_TRUE(settled(jorp));
        EXPECT_TRUE(screen_is(jorp, fresh));
        jorp.send("q");
        EXPECT_EQ(jorp.wait_exit(), 0);
    }
}

// Places and amounts given as parts of the screen follow its size: the
// jump target and the shift as fractions, a window size counted from the
// bottom, the half window unless a number chose it.
TEST(ResizeTest, FractionsAndWindowSizesFollowTheNewSize) {
    TempDir dir;
    std::string text;
    for (int i = 1; i <= 300; i++)
        text +=
            "line " + std::to_string(i) + " " + std::string(60, 'a') + std::string(60, 'b') + "\n";
    std::string file = dir.write("wide.txt", text);
    struct Case {
        std::vector<std::string> options;
        const char* before; // keys typed at the old size, with the same
                            // result at the new one
        const char* after;  // and at the new one
    };
    const Case cases[] = {
        {{"-j.5"}, "", "50g"},   {{"-j-3"}, "", "50g"},
        {{"-#.5"}, "", "\x1b)"}, {{"-S", "-#.25"}, "", "\x1b)"},
        {{"-z-4"}, "", " "},     {{}, "", "d"},
        {{}, "3dg", "d"}, // back at the top, where rows are the same at any width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << testing::PrintToString(c.options) << " "
                     << testing::PrintToString(std::string(c.before) + "|" + c.after));
        for (Size size : NEW_SIZES) {
            SCOPED_TRACE(testing::Message() << size.rows << "x" << size.cols);
            ScreenGrid fresh = fresh_screen(run_on(file, size.rows, size.cols, c.options),
                                            std::string(c.before) + c.after);
            PtyScreen jorp(run_on(file, 24, 80, c.options));
            ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
            jorp.send(c.before);
            ASSERT_TRUE(settled(jorp));
            jorp.resize(size.rows, size.cols);
            ASSERT_TRUE(settled(jorp));
            jorp.send(c.after);
            ASSERT_TRUE(settled(jorp));
            EXPECT_TRUE(screen_is(jorp, fresh));
            jorp.send("q");
            EXPECT_EQ(jorp.wait_exit(), 0);
        }
    }
}

// A size change while G reads a pipe to its end takes effect when the read
// ends: G shows the end at the old size, and the screen then follows the
// new size from the same top line, the last screenful's at 24 rows.
TEST(ResizeTest, ASizeChangeDuringALongReadTakesEffectAtItsEnd) {
    TempDir dir;
    std::string start = dir.write("start", short_lines(100));
    std::string whole = dir.write("whole", short_lines(300));
    std::string rest = dir.write("rest", short_lines(300).substr(short_lines(100).size()));
    std::string go = dir.path() + "/go";
    ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
    for (Size size : NEW_SIZES) {
        SCOPED_TRACE(testing::Message() << size.rows << "x" << size.cols);
        PtyRun fresh_run = run_on("-", size.rows, size.cols);
        fresh_run.args.clear();
        fresh_run.stdin_command = "cat '" + whole + "'";
        ScreenGrid fresh = fresh_screen(fresh_run, std::to_string(301 - 23) + "g");

        PtyRun run = fresh_run;
        run.rows = 24;
        run.cols = 80;
        run.stdin_command = "cat '" + start + "'; read x < '" + go + "'; cat '" + rest + "'";
        PtyScreen jorp(run);
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        long long before = process_read_bytes(jorp.pid());
        jorp.send("G");
        // G is read, and jorp waits for the rest of the pipe.
        ASSERT_TRUE(jorp.wait_for(
            [&] { return process_read_bytes(jorp.pid()) > before && asleep(jorp.pid()); }));
        jorp.resize(size.rows, size.cols);
        {
            std::ofstream feed(go);
            feed << "go\n";
        }
        EXPECT_TRUE(screen_is(jorp, fresh));
        jorp.send("q");
        EXPECT_EQ(jorp.wait_exit(), 0);
    }
}
