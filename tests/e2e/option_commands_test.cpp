// The option commands at run time, on a real terminal: "-" changes an
// option and the screen follows at once where the option's look depends on
// it, "_" reports the state, "-+" goes back to the default, "--" takes a
// long name and completes it, a value typed after the prompt sets a number
// or a text, an empty value reports the current one, an unknown option is
// reported and changes nothing. Each step checks the whole screen.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 8;
constexpr int COLS = 60;

// Keys to send, then the whole screen they lead to (missing rows blank).
struct Step {
    std::string keys;
    std::vector<std::string> rows;
};

// Sends each step's keys and waits for its screen; fails at the first that
// does not come, showing it.
testing::AssertionResult screen_steps(PtyScreen& screen, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        screen.send(s.keys);
        ScreenGrid want;
        want.rows = s.rows;
        testing::AssertionResult seen = screen_is(screen, want);
        if (!seen) return seen << "after " << testing::PrintToString(s.keys);
        if (!screen.wait_idle())
            return testing::AssertionFailure()
                   << "no wait for a key after " << testing::PrintToString(s.keys);
    }
    return testing::AssertionSuccess();
}

std::string message(const std::string& text) {
    return text + "  (press RETURN)";
}

class OptionCommandsTest : public testing::Test {
  protected:
    TempDir dir;

    static PtyRun run_on(const std::vector<std::string>& args) {
        PtyRun run;
        run.args = args;
        run.rows = ROWS;
        run.cols = COLS;
        return run;
    }
};

const std::string DIGITS = "0123456789";
// Seventy columns: one row and ten columns more on the screen.
const std::string LONG_LINE = DIGITS + DIGITS + DIGITS + DIGITS + DIGITS + DIGITS + DIGITS;
const std::string ROW_OF_LONG_LINE = LONG_LINE.substr(0, COLS);

} // namespace

TEST_F(OptionCommandsTest, ChopToggledQueriedAndReset) {
    std::string file = dir.write("long.txt", LONG_LINE + "\nnext\n");
    const std::vector<std::string> folded = {ROW_OF_LONG_LINE, DIGITS, "next", "~", "~", "~", "~"};
    const std::vector<std::string> chopped = {ROW_OF_LONG_LINE, "next", "~", "~", "~", "~", "~"};
    auto with_bottom = [](std::vector<std::string> rows, const std::string& bottom) {
        rows.push_back(bottom);
        return rows;
    };
    PtyScreen jorp(run_on({file}));
    ASSERT_TRUE(screen_steps(jorp, {
                                       // The first screen of a short file ends at its end; the
                                       // repaint fills the screen.
                                       {"", {ROW_OF_LONG_LINE, DIGITS, "next", ":"}},
                                       {"r", with_bottom(folded, ":")},
                                       // The report comes first; the screen is chopped as soon as
                                       // it is dismissed.
                                       {"-S", with_bottom(folded, message("Chop long lines"))},
                                       {"\r", with_bottom(chopped, ":")},
                                       {"_S", with_bottom(chopped, message("Chop long lines"))},
                                       {"\r", with_bottom(chopped, ":")},
                                       {"-+S", with_bottom(chopped, message("Fold long lines"))},
                                       {"\r", with_bottom(folded, ":")},
                                       {"_S", with_bottom(folded, message("Fold long lines"))},
                                       {"\r", with_bottom(folded, ":")},
                                       // Without the report (^P) the repaint is all there is.
                                       {"-\x10S", with_bottom(chopped, ":")},
                                       {"-\x10S", with_bottom(folded, ":")},
                                       // The long name is completed once the typed part is unique.
                                       {"--chop", with_bottom(folded, "--chop-long-lines")},
                                       {"\r", with_bottom(folded, message("Chop long lines"))},
                                       {"\r", with_bottom(chopped, ":")},
                                   }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(OptionCommandsTest, UnknownOptionsChangeNothing) {
    std::string file = dir.write("long.txt", LONG_LINE + "\nnext\n");
    const std::vector<std::string> folded = {ROW_OF_LONG_LINE, DIGITS, "next", "~", "~", "~", "~"};
    auto with_bottom = [&](const std::string& bottom) {
        std::vector<std::string> rows = folded;
        rows.push_back(bottom);
        return rows;
    };
    PtyScreen jorp(run_on({file}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    ASSERT_TRUE(
        screen_steps(jorp, {
                               {"r", with_bottom(":")},
                               {"-Y", with_bottom(message("There is no -Y option"))},
                               {"\r", with_bottom(":")},
                               {"_Y", with_bottom(message("There is no -Y option"))},
                               {"\r", with_bottom(":")},
                               {"-+Y", with_bottom(message("There is no -Y option"))},
                               {"\r", with_bottom(":")},
                               {"-\x01", with_bottom(message("There is no -^A option"))},
                               {"\r", with_bottom(":")},
                               {"--nosuch\r", with_bottom(message("There is no --nosuch option"))},
                               {"\r", with_bottom(":")},
                               // An ambiguous start completes to nothing.
                               {"--qu\r", with_bottom(message("There is no --qu option"))},
                               {"\r", with_bottom(":")},
                               {"__zzz\r", with_bottom(message("There is no --zzz option"))},
                               {"\r", with_bottom(":")},
                               // Chopping is still off.
                               {"_S", with_bottom(message("Fold long lines"))},
                               {"\r", with_bottom(":")},
                           }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

namespace {

std::vector<std::string> lines_of(const std::string& word, int first, int last) {
    std::vector<std::string> rows;
    for (int i = first; i <= last; i++)
        rows.push_back(word + " " + std::to_string(i));
    return rows;
}

std::string file_text(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// The text rows from "word top" down, then the bottom row.
std::vector<std::string> page(int top, const std::string& bottom,
                              const std::string& word = "line") {
    std::vector<std::string> rows = lines_of(word, top, top + ROWS - 2);
    rows.push_back(bottom);
    return rows;
}

} // namespace

// A number option asks for its value; an empty or unreadable reply only
// reports the value it keeps.
TEST_F(OptionCommandsTest, NumberOptionsAskForTheirValue) {
    std::string file = dir.write("lines.txt", file_text(lines_of("line", 1, 100)));
    const std::string buffers = "Max buffer space per file (K):";
    PtyScreen jorp(run_on({file}));
    ASSERT_TRUE(
        screen_steps(jorp, {
                               {"", page(1, ":")},
                               {"-b", page(1, buffers)},
                               {"\r", page(1, message("Max buffer space per file: 64K"))},
                               {"\r", page(1, ":")},
                               {"-bx\r", page(1, message("Max buffer space per file: 64K"))},
                               {"\r", page(1, ":")},
                               {"-b32\r", page(1, message("Max buffer space per file: 32K"))},
                               {"\r", page(1, ":")},
                               {"_b", page(1, message("Max buffer space per file: 32K"))},
                               {"\r", page(1, ":")},
                               {"-+b", page(1, message("Max buffer space per file: 64K"))},
                               {"\r", page(1, ":")},
                               {"-!b", page(1, message("Can't use \"-!\" for a numeric option"))},
                               {"\r", page(1, ":")},
                           }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// -z sets how far a window command moves; the screen stays as it is until
// then.
TEST_F(OptionCommandsTest, WindowSize) {
    std::string file = dir.write("lines.txt", file_text(lines_of("line", 1, 100)));
    PtyScreen jorp(run_on({file}));
    ASSERT_TRUE(
        screen_steps(jorp, {
                               {"", page(1, ":")},
                               {"_z", page(1, message("Scroll window size is -1 lines"))},
                               {"\r", page(1, ":")},
                               {"-z", page(1, "Scroll window size:")},
                               {"3\r", page(1, message("Scroll window size is 3 lines"))},
                               {"\r", page(1, ":")},
                               {" ", page(4, ":")},
                               {"b", page(1, ":")},
                               // Below zero: that many rows fewer than the screen.
                               {"-z-4\r", page(1, message("Scroll window size is -4 lines"))},
                               {"\r ", page(1 + ROWS - 4, ":")},
                               {"-+z", page(5, message("Scroll window size is -1 lines"))},
                               {"\r ", page(5 + ROWS - 1, ":")},
                           }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// The margin of line numbers comes and goes with -N at once.
TEST_F(OptionCommandsTest, LineNumbersInTheMargin) {
    std::string file = dir.write("lines.txt", file_text(lines_of("line", 1, 100)));
    std::vector<std::string> numbered;
    for (int i = 1; i < ROWS; i++)
        numbered.push_back("      " + std::to_string(i) + " line " + std::to_string(i));
    auto numbered_with = [&](const std::string& bottom) {
        std::vector<std::string> rows = numbered;
        rows.push_back(bottom);
        return rows;
    };
    PtyScreen jorp(run_on({file}));
    ASSERT_TRUE(
        screen_steps(jorp, {
                               {"", page(1, ":")},
                               {"-N", page(1, message("Constantly display line numbers"))},
                               {"\r", numbered_with(":")},
                               {"_N", numbered_with(message("Constantly display line numbers"))},
                               {"\r", numbered_with(":")},
                               {"-N", numbered_with(message("Don't use line numbers"))},
                               {"\r", page(1, ":")},
                               {"-n", page(1, message("Use line numbers"))},
                               {"\r", page(1, ":")},
                               {"-\x10N", numbered_with(":")},
                               {"-+n", numbered_with(message("Use line numbers"))},
                               {"\r", page(1, ":")},
                           }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(OptionCommandsTest, StatusColumn) {
    std::string file = dir.write("lines.txt", file_text(lines_of("line", 1, 100)));
    std::vector<std::string> marked = lines_of(" line", 1, ROWS - 1);
    auto marked_with = [&](const std::string& bottom) {
        std::vector<std::string> rows = marked;
        rows.push_back(bottom);
        return rows;
    };
    PtyScreen jorp(run_on({file}));
    ASSERT_TRUE(
        screen_steps(jorp, {
                               {"", page(1, ":")},
                               {"-J", page(1, message("Display a status column"))},
                               {"\r", marked_with(":")},
                               {"-J", marked_with(message("Don't display a status column"))},
                               {"\r", page(1, ":")},
                               {"--status\r", page(1, message("Display a status column"))},
                               {"\r", marked_with(":")},
                               {"-+J", marked_with(message("Don't display a status column"))},
                               {"\r", page(1, ":")},
                           }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// Tab stops typed after -x take effect at once; an empty reply reports
// them.
TEST_F(OptionCommandsTest, TabStops) {
    std::string file = dir.write("tabs.txt", "a\tb\tc\td\n");
    auto tabs = [](const std::string& row, const std::string& bottom) {
        return std::vector<std::string>{row, "~", "~", "~", "~", "~", "~", bottom};
    };
    const std::string eight = "a       b       c       d";
    const std::string four = "a   b   c   d";
    const std::string three_seven = "a  b   c   d";
    PtyScreen jorp(run_on({file}));
    ASSERT_TRUE(screen_steps(
        jorp,
        {
            {"", {eight, ":"}},
            {"r", tabs(eight, ":")},
            {"-x", tabs(eight, "Tab stops:")},
            {"\r", tabs(eight, message("Tab stops every 8 spaces"))},
            {"\r", tabs(eight, ":")},
            {"-x4\r", tabs(four, ":")},
            {"-x3,7\r", tabs(three_seven, ":")},
            {"_x", tabs(three_seven, message("Tab stops 3,7 and then every 4 spaces"))},
            {"\r", tabs(three_seven, ":")},
            {"-+x", tabs(three_seven, message("Cannot use \"-+\" or \"--\" for a string option"))},
            {"\r", tabs(three_seven, ":")},
        }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// -P replaces a prompt; the one of the style chosen with -m shows at the
// next prompt.
TEST_F(OptionCommandsTest, PromptTemplates) {
    std::string file = dir.write("lines.txt", file_text(lines_of("line", 1, 100)));
    PtyScreen jorp(run_on({file}));
    ASSERT_TRUE(screen_steps(jorp, {
                                       {"", page(1, ":")},
                                       {"-P", page(1, "prompt:")},
                                       {"shello\r", page(1, "hello")},
                                       {"_P", page(1, message("hello"))},
                                       {"\r", page(1, "hello")},
                                       {"-Pmmedium\r", page(1, "hello")},
                                       {"-m", page(1, message("Medium prompt"))},
                                       {"\r", page(1, "medium")},
                                       {"_P", page(1, message("medium"))},
                                       {"\r", page(1, "medium")},
                                       {"-+m", page(1, message("Short prompt"))},
                                       {"\r", page(1, "hello")},
                                   }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// ++G runs G on every file opened after the first, by :n, :p or :x.
TEST_F(OptionCommandsTest, EveryFileCommandFromTheCommandLine) {
    std::vector<std::string> files = {dir.write("a.txt", file_text(lines_of("alpha", 1, 100))),
                                      dir.write("b.txt", file_text(lines_of("beta", 1, 100))),
                                      dir.write("c.txt", file_text(lines_of("gamma", 1, 100)))};
    std::vector<std::string> args = {"++G"};
    args.insert(args.end(), files.begin(), files.end());
    const int end_top = 100 - (ROWS - 2);
    PtyScreen jorp(run_on(args));
    ASSERT_TRUE(screen_steps(jorp, {
                                       {"", page(end_top, ":", "alpha")},
                                       {"g", page(1, ":", "alpha")},
                                       {":n", page(end_top, ":", "beta")},
                                       {"g:n", page(end_top, ":", "gamma")},
                                       {"g:p", page(end_top, ":", "beta")},
                                       {":x", page(end_top, ":", "alpha")},
                                   }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// -# sets the step of ESC ) and ESC (, in columns or as a part of the
// screen's width; they show the rest of chopped lines.
TEST_F(OptionCommandsTest, ShiftStep) {
    std::string file = dir.write("long.txt", LONG_LINE + "\nshort\n");
    auto shifted = [](int columns, const std::string& bottom) {
        std::string rest = LONG_LINE.substr(static_cast<size_t>(columns));
        return std::vector<std::string>{
            rest.substr(0, COLS), columns < 5 ? "short" : "", "~", "~", "~", "~", "~", bottom};
    };
    PtyScreen jorp(run_on({"-S", file}));
    ASSERT_TRUE(
        screen_steps(jorp, {
                               {"r", shifted(0, ":")},
                               {"-#", shifted(0, "Horizontal shift:")},
                               {"10\r", shifted(0, ":")},
                               {"\x1b)", shifted(10, ":")},
                               {"\x1b)", shifted(20, ":")},
                               {"\x1b(", shifted(10, ":")},
                               {"_#", shifted(10, message("Horizontal shift 10 columns"))},
                               {"\r", shifted(10, ":")},
                               {"-#.25\r", shifted(10, ":")},
                               {"\x1b(", shifted(0, ":")},
                               {"\x1b)", shifted(15, ":")},
                               {"_#", shifted(15, message("Horizontal shift .25 of screen width"))},
                               {"\r", shifted(15, ":")},
                           }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}
