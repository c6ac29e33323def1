// Paging through a file on a real terminal: the first screen, overstruck
// and wide text, folded lines scrolled row by row, the tilde rows of a short
// file, the bell at the end, going to the end and back to the start, and
// Ctrl-C during a long read or a long line count. Screens are text grids;
// the prompt row is left out where the prompt is not the point.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

struct Size {
    int rows;
    int cols;
};

const Size SIZES[] = {{24, 80}, {50, 132}};

// "line 1", "line 2", ...; just the numbers when word is empty (as seq).
std::vector<std::string> numbered_rows(int first, int last, const std::string& word = "line") {
    std::vector<std::string> rows;
    for (int i = first; i <= last; i++)
        rows.push_back((word.empty() ? "" : word + " ") + std::to_string(i));
    return rows;
}

std::string numbered_lines(int first, int last, const std::string& word = "line") {
    std::string text;
    for (const std::string& row : numbered_rows(first, last, word))
        text += row + "\n";
    return text;
}

ScreenGrid grid(std::vector<std::string> rows) {
    ScreenGrid g;
    g.rows = std::move(rows);
    return g;
}

PtyRun run_on(const std::string& file, Size size = SIZES[0]) {
    PtyRun run;
    run.args = {file};
    run.rows = size.rows;
    run.cols = size.cols;
    return run;
}

// As screen_is, but the row that holds the prompt (the bottom row unless
// given) is taken as it is: these tests are about the text above it.
testing::AssertionResult rows_are(PtyScreen& screen, ScreenGrid want, int prompt_row = -1,
                                  int timeout_ms = PTY_WAIT_MS) {
    if (prompt_row < 0) prompt_row = screen.rows() - 1;
    want.rows.resize(static_cast<size_t>(screen.rows()));
    if (!want.attrs.empty()) want.attrs.resize(static_cast<size_t>(screen.rows()));
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        want.rows[static_cast<size_t>(prompt_row)] = screen.row(prompt_row);
        if (!want.attrs.empty()) {
            // Every attribute set seen on the prompt row gets a digit.
            std::string& letters = want.attrs[static_cast<size_t>(prompt_row)];
            letters.clear();
            for (int c = 0; c < screen.cols(); c++) {
                CellAttrs a = screen.cell(prompt_row, c).attrs;
                char letter = 0;
                for (const auto& [l, attrs] : want.legend)
                    if (letter == 0 && l >= '0' && l <= '9' && attrs == a) letter = l;
                if (letter == 0) {
                    letter = static_cast<char>('0' + want.legend.size() % 10);
                    want.legend.emplace_back(letter, a);
                }
                letters += letter;
            }
        }
        bool late =
            std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeout_ms);
        testing::AssertionResult seen = screen_is(screen, want, 0);
        if (seen || late) return seen;
    }
}

// Pumps the screen until done() holds or timeout_ms pass. For what a key
// causes: right after a key is sent, jorp may not have read it yet.
template <typename Done>
bool eventually(PtyScreen& screen, Done done, int timeout_ms = PTY_WAIT_MS) {
    auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeout_ms))
            return false;
        screen.pump(10);
    }
    return true;
}

class PagingTest : public testing::Test {
  protected:
    TempDir dir;
};

class PagingSizeTest : public testing::TestWithParam<Size> {
  protected:
    TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(Sizes, PagingSizeTest, testing::ValuesIn(SIZES), [](const auto& info) {
    return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
});

} // namespace

TEST_P(PagingSizeTest, FirstScreenShowsTheFileFromItsStart) {
    Size size = GetParam();
    int text_rows = size.rows - 1;
    PtyScreen jorp(run_on(dir.write("f.txt", numbered_lines(1, 200)), size));
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(1, text_rows))));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.cursor_row(), size.rows - 1) << "the prompt is on the bottom row";
    EXPECT_EQ(jorp.bells(), 0);
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_P(PagingSizeTest, EndAndStartOfALongFile) {
    Size size = GetParam();
    int text_rows = size.rows - 1;
    PtyScreen jorp(run_on(dir.write("f.txt", numbered_lines(1, 10000)), size));
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(1, text_rows))));
    jorp.send("G");
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(10001 - text_rows, 10000))));
    jorp.send("g");
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(1, text_rows))));
    // The same through the End and Home keys, as the terminal sends them.
    jorp.send("\x1b[F");
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(10001 - text_rows, 10000))));
    jorp.send("\x1b[H");
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(1, text_rows))));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_P(PagingSizeTest, ShortFileShowsItsTildeRowsOnlyAfterRepaint) {
    Size size = GetParam();
    PtyScreen jorp(run_on(dir.write("short.txt", numbered_lines(1, 3)), size));
    // The three lines are written where the terminal's cursor stood (the
    // top here), and the prompt follows them; no tildes yet.
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(1, 3)), 3));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_FALSE(jorp.contains("~"));
    jorp.send("r");
    std::vector<std::string> repainted = numbered_rows(1, 3);
    repainted.resize(static_cast<size_t>(size.rows - 1), "~");
    ASSERT_TRUE(rows_are(jorp, grid(repainted)));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// A key that leaves the screen as it is (j at the end rings) moves the
// prompt to the bottom row: the deferred tilde rows come first, so that a
// single prompt shows.
TEST_P(PagingSizeTest, ShortFileLeavesNoPromptBehind) {
    Size size = GetParam();
    PtyScreen jorp(run_on(dir.write("short.txt", numbered_lines(1, 3)), size));
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(1, 3)), 3));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("j");
    ASSERT_TRUE(eventually(jorp, [&] { return jorp.bells() > 0; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    ScreenGrid want = grid(numbered_rows(1, 3));
    want.rows.resize(static_cast<size_t>(size.rows - 1), "~");
    want.rows.push_back("(END)");
    want.cursor_row = size.rows - 1;
    want.cursor_col = 5;
    EXPECT_TRUE(screen_is(jorp, want));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_P(PagingSizeTest, ForwardAtTheEndRingsOnce) {
    Size size = GetParam();
    int text_rows = size.rows - 1;
    int lines = text_rows + 7;
    PtyScreen jorp(run_on(dir.write("f.txt", numbered_lines(1, lines)), size));
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(1, text_rows))));
    jorp.send(" ");
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(lines - text_rows + 1, lines))));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.bells(), 0) << "the last screenful came without a bell";
    jorp.send(" ");
    ASSERT_TRUE(eventually(jorp, [&] { return jorp.bells() > 0; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.bells(), 1);
    EXPECT_TRUE(rows_are(jorp, grid(numbered_rows(lines - text_rows + 1, lines)), -1, 0));
    jorp.send("\x1b[6~"); // Page Down
    ASSERT_TRUE(eventually(jorp, [&] { return jorp.bells() > 1; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.bells(), 2);
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(PagingTest, MovesByLinesAndScreensBothWays) {
    PtyScreen jorp(run_on(dir.write("f.txt", numbered_lines(1, 100))));
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(1, 23))));
    struct Step {
        const char* keys;
        int top; // the line on the top row afterwards
    };
    const Step steps[] = {
        {"j", 2},  {"\x1b[B", 3},   // Down
        {"k", 2},  {"\x1b[A", 1},   // Up
        {" ", 24}, {"\x1b[6~", 47}, // Page Down
        {"b", 24}, {"\x1b[5~", 1},  // Page Up
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keys);
        jorp.send(s.keys);
        ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(s.top, s.top + 22))));
    }
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.bells(), 0);
    jorp.send("k"); // at the top already
    ASSERT_TRUE(eventually(jorp, [&] { return jorp.bells() > 0; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.bells(), 1);
    EXPECT_TRUE(rows_are(jorp, grid(numbered_rows(1, 23)), -1, 0));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(PagingTest, OverstruckTextBoldAndUnderlined) {
    PtyScreen jorp(run_on(dir.write("o.txt", "plain b\bbo\bol\bld\bd _\bu_\bn_\bd_\be_\br end\n")));
    // The terminal's own bold and underline, in its own colours.
    ScreenGrid want;
    want.rows = {"plain bold under end"};
    want.attrs = {"      BBBB UUUUU"};
    want.legend = {{'B', CellAttrs{.bold = true}}, {'U', CellAttrs{.underline = true}}};
    ASSERT_TRUE(rows_are(jorp, want, 1));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(PagingTest, WideCharactersTakeTwoCells) {
    std::string ascii79(79, 'x');
    PtyScreen jorp(run_on(dir.write("w.txt", "日本語 text\n" + ascii79 + "字z\nend\n")));
    // A wide character that would straddle the edge moves to the next row.
    ASSERT_TRUE(rows_are(jorp, grid({"日本語 text", ascii79, "字z", "end"}), 4));
    EXPECT_EQ(jorp.cell(0, 0).text, "日");
    EXPECT_EQ(jorp.cell(0, 1).text, "");
    EXPECT_EQ(jorp.cell(0, 2).text, "本");
    EXPECT_EQ(jorp.cell(0, 4).text, "語");
    EXPECT_EQ(jorp.cell(0, 7).text, "t");
    EXPECT_EQ(jorp.cell(2, 0).text, "字");
    EXPECT_EQ(jorp.cell(2, 2).text, "z");
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// A 250-character line at 80 columns is four rows (80, 80, 80, 10); j
// scrolls through it one row at a time, and every full-width row stays.
TEST_F(PagingTest, FoldedLineScrollsOneRowAtATime) {
    std::string lng;
    for (int i = 0; i < 250; i++)
        lng += static_cast<char>('A' + (i / 10) % 26);
    std::string text = numbered_lines(1, 20) + lng + "\n" + numbered_lines(22, 60);
    PtyScreen jorp(run_on(dir.write("fold.txt", text)));
    std::vector<std::string> pieces = {lng.substr(0, 80), lng.substr(80, 80), lng.substr(160, 80),
                                       lng.substr(240)};
    // The screen whose top row is line first_line (the long line is 21).
    auto screen_from = [&](int first_line) {
        std::vector<std::string> rows = numbered_rows(first_line, 20);
        rows.insert(rows.end(), pieces.begin(), pieces.end());
        for (int n = 22; rows.size() < 23; n++)
            rows.push_back("line " + std::to_string(n));
        rows.resize(23);
        return grid(rows);
    };
    ASSERT_TRUE(rows_are(jorp, screen_from(1)));
    for (int step = 1; step <= 6; step++) {
        SCOPED_TRACE(step);
        jorp.send("j");
        ASSERT_TRUE(rows_are(jorp, screen_from(1 + step)));
    }
    // Backward over the folded line: its rows come back one at a time.
    for (int step = 5; step >= 0; step--) {
        SCOPED_TRACE(step);
        jorp.send("k");
        ASSERT_TRUE(rows_are(jorp, screen_from(1 + step)));
    }
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(PagingTest, InterruptStopsReadingAPipeToItsEnd) {
    PtyRun run;
    run.stdin_command = "exec seq 1 2000000000";
    PtyScreen jorp(run);
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(1, 23, ""))));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("G");
    // Wait until jorp has read well past the first screen (its read count
    // grows), then interrupt the read, which would take minutes.
    auto read_bytes = [&] { return process_read_bytes(jorp.pid()); };
    long long before = read_bytes();
    auto start = std::chrono::steady_clock::now();
    while (read_bytes() < before + (4 << 20) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        jorp.pump(5);
    jorp.send("\x03");
    // What was read is shown: the last whole lines, consecutive numbers up
    // to where the read stopped.
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    long long first = std::stoll("0" + jorp.row(0));
    EXPECT_GT(first, 100000) << jorp.dump();
    for (int r = 1; r < 23; r++)
        ASSERT_EQ(jorp.row(r), std::to_string(first + r)) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// G on a file whose last line is 50 MB long, of tabs among the text (so
// that its rows are walked, not divided), broken off by Ctrl-C while its
// last rows are looked for: a whole screen stays (the one G started from,
// or one at the point reached), and every movement works from it.
TEST_F(PagingTest, InterruptedJumpToTheEndLeavesAWholeScreen) {
    std::string path = dir.path() + "/long-last-line.txt";
    {
        std::ofstream out(path);
        std::string piece = "xxxxxxxxxx\t";
        out << numbered_lines(1, 30);
        for (size_t n = 0; n < (50u << 20); n += piece.size())
            out << piece;
        out << "\n";
    }
    PtyScreen jorp(run_on(path));
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(1, 23))));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    long long before = process_read_bytes(jorp.pid());
    jorp.send("G");
    ASSERT_TRUE(jorp.wait_for([&] { return process_read_bytes(jorp.pid()) > before + (8 << 20); }));
    jorp.send("\x03");
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    for (int r = 0; r < 23; r++) {
        EXPECT_NE(jorp.row(r), "~") << jorp.dump();
        EXPECT_NE(jorp.row(r), "") << jorp.dump();
    }
    jorp.send("g");
    EXPECT_TRUE(rows_are(jorp, grid(numbered_rows(1, 23))));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("j");
    EXPECT_TRUE(rows_are(jorp, grid(numbered_rows(2, 24))));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// A line of 16 MiB of JSON-like text: G shows its last rows, k the row
// before them and 50% its first rows, each row the line's own bytes at a
// multiple of the width. The rows come by division: the bytes that jorp
// assembled into rows are those of the rows shown, not of the line.
TEST_F(PagingTest, GiantLineEndAndBackComeByDivision) {
    std::string line;
    for (int i = 0; line.size() < (16u << 20); i++)
        line += "{\"id\":" + std::to_string(i) + ",\"ok\":true},";
    std::string counters = dir.path() + "/counters";
    PtyRun run = run_on(dir.write("giant.json", line));
    run.program = JORP_COUNTING_BINARY;
    run.env = {"JORP_COUNTERS_FILE=" + counters};
    PtyScreen jorp(run);
    auto rows_from = [&](size_t start) {
        std::vector<std::string> rows;
        for (size_t r = 0; r < 23; r++)
            rows.push_back(line.substr(start + 80 * r, 80));
        return grid(rows);
    };
    size_t last = (line.size() - 1) / 80 * 80; // the start of the last row
    ASSERT_TRUE(rows_are(jorp, rows_from(0)));
    jorp.send("G");
    ASSERT_TRUE(rows_are(jorp, rows_from(last - 22 * 80)));
    jorp.send("k");
    ASSERT_TRUE(rows_are(jorp, rows_from(last - 23 * 80)));
    jorp.send("50%");
    ASSERT_TRUE(rows_are(jorp, rows_from(0)));
    jorp.send("q");
    ASSERT_EQ(jorp.wait_exit(), 0);
    std::string told = read_file(counters);
    ASSERT_EQ(told.rfind("bytes_assembled ", 0), 0u) << told;
    EXPECT_LT(std::stoll(told.substr(16)), 64 * 1024) << told;
}

// A huge file that is mostly a hole: counting its lines takes long enough
// for the notice, and Ctrl-C then turns line numbers off.
TEST_F(PagingTest, InterruptWhileCountingTurnsLineNumbersOff) {
    std::string path = dir.path() + "/huge.txt";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::string head = numbered_lines(1, 100);
    std::string tail = "\n" + numbered_lines(1, 100, "tail");
    const off_t size = off_t{256} << 30;
    ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    close(fd);
    PtyScreen jorp(run_on(path));
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(1, 23))));
    jorp.send("G");
    ASSERT_TRUE(jorp.wait_for_text("Calculating line numbers... (interrupt to abort)", 20000))
        << jorp.dump();
    EXPECT_TRUE(rows_are(jorp, grid(numbered_rows(78, 100, "tail")), -1, 0));
    jorp.send("\x03");
    ASSERT_TRUE(jorp.wait_for_text("Line numbers turned off  (press RETURN)")) << jorp.dump();
    EXPECT_EQ(jorp.row(23), "Line numbers turned off  (press RETURN)");
    jorp.send("\r");
    ASSERT_TRUE(eventually(jorp, [&] { return !jorp.contains("Line numbers turned off"); }))
        << jorp.dump();
    EXPECT_TRUE(rows_are(jorp, grid(numbered_rows(78, 100, "tail")), -1, 0));
    // Going back to the start does not count again.
    jorp.send("g");
    ASSERT_TRUE(rows_are(jorp, grid(numbered_rows(1, 23))));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}
