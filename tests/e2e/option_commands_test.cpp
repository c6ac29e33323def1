// The option commands at run time, on a real terminal: "-" changes an
// option and the screen follows at once where the option's look depends on
// it, "_" reports the state, "-+" goes back to the default, "--" takes a
// long name and completes it, a value typed after the prompt sets a number
// or a text, an empty value reports the current one, an unknown option is
// reported and changes nothing. Each step checks the whole screen.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 8;
constexpr int COLS = 60;

// Keys to send, then the whole screen they lead to (missing rows blank),
// and where given, one attribute letter per cell.
struct Step {
    std::string keys;
    std::vector<std::string> rows;
    std::vector<std::string> attrs = {};
};

// Sends each step's keys and waits for its screen, the attribute letters
// read by the legend; fails at the first that does not come, showing it.
testing::AssertionResult screen_steps(PtyScreen& screen, const std::vector<Step>& steps,
                                      const std::vector<std::pair<char, CellAttrs>>& legend = {}) {
    for (const Step& s : steps) {
        screen.send(s.keys);
        ScreenGrid want;
        want.rows = s.rows;
        want.attrs = s.attrs;
        want.legend = legend;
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

std::vector<std::string> with_bottom(std::vector<std::string> rows, const std::string& bottom) {
    rows.resize(ROWS - 1);
    rows.push_back(bottom);
    return rows;
}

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
    return with_bottom(lines_of(word, top, top + ROWS - 2), bottom);
}

// The text rows of the first page, each line's number in the margin.
std::vector<std::string> numbered_page() {
    std::vector<std::string> rows;
    for (int i = 1; i < ROWS; i++)
        rows.push_back("      " + std::to_string(i) + " line " + std::to_string(i));
    return rows;
}

// Rows of a file with fewer lines than the screen, tildes after its end.
std::vector<std::string> short_file(std::vector<std::string> rows) {
    rows.resize(ROWS - 1, "~");
    return rows;
}

// The prompt while the end of a file shows.
const std::string END = "(END)";

const std::string DIGITS = "0123456789";
// Seventy columns: one row and ten columns more on the screen.
const std::string LONG_LINE = DIGITS + DIGITS + DIGITS + DIGITS + DIGITS + DIGITS + DIGITS;
const std::string ROW_OF_LONG_LINE = LONG_LINE.substr(0, COLS);
const std::vector<std::string> FOLDED = short_file({ROW_OF_LONG_LINE, DIGITS, "next"});
const std::vector<std::string> CHOPPED = short_file({ROW_OF_LONG_LINE, "next"});

class OptionCommandsTest : public testing::Test {
  protected:
    TempDir dir;
    std::string hundred = file("lines.txt", file_text(lines_of("line", 1, 100)));

    // Writes a file in the directory jorp runs in and returns its name:
    // prompts name files as they were given.
    std::string file(const std::string& name, const std::string& text) const {
        dir.write(name, text);
        return name;
    }

    PtyRun run_on(const std::vector<std::string>& args, int cols = COLS) const {
        PtyRun run;
        run.args = args;
        run.rows = ROWS;
        run.cols = cols;
        run.cwd = dir.path();
        return run;
    }
};

} // namespace

// Switches whose look is on the screen: the report comes first, and the
// screen changes as soon as it is dismissed; without the report (^P) the
// change is all there is.
TEST_F(OptionCommandsTest, SwitchesRepaintAtOnce) {
    const std::vector<std::string> margin = numbered_page();
    struct Case {
        std::string letter;
        std::string text; // empty: the hundred lines
        std::vector<std::string> before, after;
        std::string on, off;
    };
    const Case cases[] = {
        {"S", LONG_LINE + "\nnext\n", FOLDED, CHOPPED, "Chop long lines", "Fold long lines"},
        {"J", "", lines_of("line", 1, ROWS - 1), lines_of(" line", 1, ROWS - 1),
         "Display a status column", "Don't display a status column"},
        {"N", "", lines_of("line", 1, ROWS - 1), margin, "Constantly display line numbers",
         "Use line numbers"},
        {"s", "a\n\n\n\nb\n", short_file({"a", "", "", "", "b"}), short_file({"a", "", "b"}),
         "Squeeze multiple blank lines", "Display all blank lines"},
        {"~",
         "a\n",
         short_file({"a"}),
         {"a"},
         "Don't show tildes after end of file",
         "Show tildes after end of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        PtyScreen jorp(run_on({c.text.empty() ? hundred : file("f.txt", c.text)}));
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        const std::string prompt = c.text.empty() ? ":" : END;
        ASSERT_TRUE(screen_steps(jorp, {
                                           {"r", with_bottom(c.before, prompt)},
                                           {"-" + c.letter, with_bottom(c.before, message(c.on))},
                                           {"\r", with_bottom(c.after, prompt)},
                                           {"_" + c.letter, with_bottom(c.after, message(c.on))},
                                           {"\r", with_bottom(c.after, prompt)},
                                           {"-+" + c.letter, with_bottom(c.after, message(c.off))},
                                           {"\r", with_bottom(c.before, prompt)},
                                           {"_" + c.letter, with_bottom(c.before, message(c.off))},
                                           {"\r", with_bottom(c.before, prompt)},
                                           {"-\x10" + c.letter, with_bottom(c.after, prompt)},
                                           {"-\x10" + c.letter, with_bottom(c.before, prompt)},
                                       }));
        jorp.send("q");
        EXPECT_EQ(jorp.wait_exit(), 0);
    }
}

// A long name is completed as soon as the typed part is unique; typed in
// capitals it shows in capitals.
TEST_F(OptionCommandsTest, ChopByItsLongName) {
    PtyScreen jorp(run_on({file("long.txt", LONG_LINE + "\nnext\n")}));
    ASSERT_TRUE(screen_steps(jorp, {
                                       // The first screen of a short file ends at its end; the
                                       // repaint fills the screen.
                                       {"", {ROW_OF_LONG_LINE, DIGITS, "next", "long.txt (END)"}},
                                       {"r", with_bottom(FOLDED, END)},
                                       {"--ch", with_bottom(FOLDED, "--chop-long-lines")},
                                       {"\r", with_bottom(FOLDED, message("Chop long lines"))},
                                       {"\r", with_bottom(CHOPPED, END)},
                                       {"--CH", with_bottom(CHOPPED, "--CHOP-LONG-LINES")},
                                       {"\r", with_bottom(CHOPPED, message("Fold long lines"))},
                                       {"\r", with_bottom(FOLDED, END)},
                                   }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(OptionCommandsTest, UnknownOptionsChangeNothing) {
    PtyScreen jorp(run_on({file("long.txt", LONG_LINE + "\nnext\n")}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    auto folded = [](const std::string& bottom) { return with_bottom(FOLDED, bottom); };
    ASSERT_TRUE(
        screen_steps(jorp, {
                               {"r", folded(END)},
                               {"-Y", folded(message("There is no -Y option"))},
                               {"\r", folded(END)},
                               {"_Y", folded(message("There is no -Y option"))},
                               {"\r", folded(END)},
                               {"-+Y", folded(message("There is no -Y option"))},
                               {"\r", folded(END)},
                               {"-\x01", folded(message("There is no -^A option"))},
                               {"\r", folded(END)},
                               {"--nosuch\r", folded(message("There is no --nosuch option"))},
                               {"\r", folded(END)},
                               // An ambiguous start completes to nothing.
                               {"--qu\r", folded(message("There is no --qu option"))},
                               {"\r", folded(END)},
                               {"__zzz\r", folded(message("There is no --zzz option"))},
                               {"\r", folded(END)},
                               // Chopping is still off.
                               {"_S", folded(message("Fold long lines"))},
                               {"\r", folded(END)},
                           }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// The lower-case letter of -n and the capital of -N reach different
// states: only the capital's shows the margin.
TEST_F(OptionCommandsTest, LineNumbersByEitherLetter) {
    const std::vector<std::string> margin = numbered_page();
    PtyScreen jorp(run_on({hundred}));
    ASSERT_TRUE(screen_steps(jorp, {
                                       {"", page(1, "lines.txt")},
                                       {"-n", page(1, message("Don't use line numbers"))},
                                       {"\r", page(1, ":")},
                                       {"-N", page(1, message("Constantly display line numbers"))},
                                       {"\r", with_bottom(margin, ":")},
                                       {"-n", with_bottom(margin, message("Use line numbers"))},
                                       {"\r", page(1, ":")},
                                   }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// A number option asks for its value; an empty or unreadable reply only
// reports the value it keeps.
TEST_F(OptionCommandsTest, NumberOptionsAskForTheirValue) {
    const std::string buffers = "Max buffer space per file (K):";
    PtyScreen jorp(run_on({hundred}));
    ASSERT_TRUE(
        screen_steps(jorp, {
                               {"", page(1, "lines.txt")},
                               {"-b", page(1, buffers)},
                               {"\r", page(1, message("Max buffer space per file: 64K"))},
                               {"\r", page(1, ":")},
                               // Ctrl-G abandons the value typed, and the command.
                               {"-b32\x07", page(1, ":")},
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
    PtyScreen jorp(run_on({hundred}));
    ASSERT_TRUE(
        screen_steps(jorp, {
                               {"", page(1, "lines.txt")},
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

// Tab stops typed after -x take effect at once; an empty reply reports
// them.
TEST_F(OptionCommandsTest, TabStops) {
    std::string tabs_file = file("tabs.txt", "a\tb\tc\td\n");
    auto tabs = [](const std::string& row, const std::string& bottom) {
        return std::vector<std::string>{row, "~", "~", "~", "~", "~", "~", bottom};
    };
    const std::string eight = "a       b       c       d";
    const std::string four = "a   b   c   d";
    const std::string three_seven = "a  b   c   d";
    PtyScreen jorp(run_on({tabs_file}));
    ASSERT_TRUE(screen_steps(
        jorp,
        {
            {"", {eight, "tabs.txt (END)"}},
            {"r", tabs(eight, END)},
            {"-x", tabs(eight, "Tab stops:")},
            {"\r", tabs(eight, message("Tab stops every 8 spaces"))},
            {"\r", tabs(eight, END)},
            {"-x4\r", tabs(four, END)},
            {"-x3,7\r", tabs(three_seven, END)},
            {"_x", tabs(three_seven, message("Tab stops 3,7 and then every 4 spaces"))},
            {"\r", tabs(three_seven, END)},
            {"-+x", tabs(three_seven, message("Cannot use \"-+\" or \"--\" for a string option"))},
            {"\r", tabs(three_seven, END)},
        }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// -P replaces a prompt; the one of the style chosen with -m shows at the
// next prompt.
TEST_F(OptionCommandsTest, PromptTemplates) {
    PtyScreen jorp(run_on({hundred}));
    ASSERT_TRUE(screen_steps(jorp, {
                                       {"", page(1, "lines.txt")},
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
                                       // "=" selects the template of the = command.
                                       {"-P=File %f\r", page(1, "hello")},
                                       {"=", page(1, message("File lines.txt"))},
                                       {"\r", page(1, "hello")},
                                   }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// ++G runs G on every file opened after the first, by :n, :p or :x.
TEST_F(OptionCommandsTest, EveryFileCommandFromTheCommandLine) {
    PtyScreen jorp(run_on({"++G", file("a.txt", file_text(lines_of("alpha", 1, 100))),
                           file("b.txt", file_text(lines_of("beta", 1, 100))),
                           file("c.txt", file_text(lines_of("gamma", 1, 100)))}));
    const int end_top = 100 - (ROWS - 2);
    // The first prompt after a file opens names it.
    const std::string a_at_end = "a.txt (file 1 of 3) (END) - Next: b.txt";
    const std::string b_at_end = "b.txt (file 2 of 3) (END) - Next: c.txt";
    const std::string c_at_end = "c.txt (file 3 of 3) (END)";
    ASSERT_TRUE(screen_steps(jorp, {
                                       {"", page(end_top, a_at_end, "alpha")},
                                       {"g", page(1, ":", "alpha")},
                                       {":n", page(end_top, b_at_end, "beta")},
                                       {"g:n", page(end_top, c_at_end, "gamma")},
                                       {"g:p", page(end_top, b_at_end, "beta")},
                                       {":x", page(end_top, a_at_end, "alpha")},
                                   }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// -# sets the step of ESC ) and ESC (, in columns or as a part of the
// screen's width; they show the rest of chopped lines.
TEST_F(OptionCommandsTest, ShiftStep) {
    std::string long_file = file("long.txt", LONG_LINE + "\nshort\n");
    auto shifted = [](int columns, const std::string& bottom) {
        std::string rest = LONG_LINE.substr(static_cast<size_t>(columns));
        return std::vector<std::string>{
            rest.substr(0, COLS), columns < 5 ? "short" : "", "~", "~", "~", "~", "~", bottom};
    };
    PtyScreen jorp(run_on({"-S", long_file}));
    ASSERT_TRUE(
        screen_steps(jorp, {
                               {"r", shifted(0, END)},
                               {"-#", shifted(0, "Horizontal shift:")},
                               {"10\r", shifted(0, END)},
                               {"\x1b)", shifted(10, END)},
                               {"\x1b)", shifted(20, END)},
                               {"\x1b(", shifted(10, END)},
                               {"_#", shifted(10, message("Horizontal shift 10 columns"))},
                               {"\r", shifted(10, END)},
                               {"-#.25\r", shifted(10, END)},
                               {"\x1b(", shifted(0, END)},
                               {"\x1b)", shifted(15, END)},
                               {"_#", shifted(15, message("Horizontal shift .25 of screen width"))},
                               {"\r", shifted(15, END)},
                           }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// -r and -R change how a coloured line shows: its sequences as text, sent
// to the terminal as they are, or read for their colours.
TEST_F(OptionCommandsTest, ControlCharactersAndColours) {
    std::string ansi_file = file("ansi.txt", "\033[31mred\033[0m plain\n");
    const std::string as_text = "ESC[31mredESC[0m plain";
    const std::string as_text_attrs = "sss       sss";
    const std::string coloured = "red plain";
    const std::string coloured_attrs = "rrr";
    // Keys, then the line with its attributes above the tilde rows (in the
    // bold colour), and the bottom row (a message stands out).
    auto step = [](const std::string& keys, const std::string& row, const std::string& row_attrs,
                   const std::string& bottom) {
        std::string bottom_attrs(bottom.size(), 's');
        return Step{keys,
                    {row, "~", "~", "~", "~", "~", "~", bottom},
                    {row_attrs, "t", "t", "t", "t", "t", "t", bottom_attrs}};
    };
    const std::string raw = message("Display control characters directly");
    const std::string ansi =
        message("Display control characters directly, processing ANSI sequences");
    const std::string shown = message("Display control characters as ^X");
    // 80 columns: the longest report fits on the bottom row.
    PtyScreen jorp(run_on({ansi_file}, 80));
    ASSERT_TRUE(screen_steps(jorp,
                             {
                                 step("r", as_text, as_text_attrs, END),
                                 step("-R", as_text, as_text_attrs, ansi),
                                 step("\r", coloured, coloured_attrs, END),
                                 step("-r", coloured, coloured_attrs, raw),
                                 step("\r", coloured, coloured_attrs, END),
                                 step("_r", coloured, coloured_attrs, raw),
                                 step("\r", coloured, coloured_attrs, END),
                                 step("-r", coloured, coloured_attrs, shown),
                                 step("\r", as_text, as_text_attrs, END),
                                 step("-\x10R", coloured, coloured_attrs, END),
                                 step("-+R", coloured, coloured_attrs, shown),
                                 step("\r", as_text, as_text_attrs, END),
                             },
                             {{'s', CellAttrs{.reverse = true}},
                              {'r', CellAttrs{.fg = 1}},
                              {'t', CellAttrs{.bold = true}}}));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// -j places the line a jump goes to: a row from the top, from the bottom
// when negative, or a part of the screen's height.
TEST_F(OptionCommandsTest, JumpTarget) {
    PtyScreen jorp(run_on({hundred}));
    ASSERT_TRUE(
        screen_steps(jorp, {
                               {"", page(1, "lines.txt")},
                               {"_j", page(1, message("Position target at screen line 0"))},
                               {"\r", page(1, ":")},
                               {"-j", page(1, "Target line:")},
                               {"3\r", page(1, ":")},
                               {"50g", page(48, ":")},
                               {"_j", page(48, message("Position target at screen line 3"))},
                               {"\r", page(48, ":")},
                               // Half of eight rows: the fourth.
                               {"-j.5\r20g", page(17, ":")},
                               {"_j", page(17, message("Position target at screen position .5"))},
                               {"\r", page(17, ":")},
                               {"-j-2\r60g", page(55, ":")},
                               // A bad fraction leaves the line as it was.
                               {"-j.x\r", page(55, message("Invalid line fraction"))},
                               {"\r", page(55, ":")},
                               {"_j", page(55, message("Position target at screen line -2"))},
                               {"\r10g", page(5, ":")},
                           }));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// -D changes the colours of the text at once; a bad description is
// reported and changes nothing.
TEST_F(OptionCommandsTest, ColoursAtRunTime) {
    PtyScreen jorp(run_on({hundred}));
    // Every cell in the colours of normal text, the bottom row's message
    // standing out.
    auto coloured = [](const std::string& keys, const std::string& bottom) {
        std::vector<std::string> attrs(ROWS, std::string(COLS, 'n'));
        std::string message_attrs(bottom == ":" ? 0 : bottom.size(), 's');
        attrs.back().replace(0, message_attrs.size(), message_attrs);
        return Step{keys, page(1, bottom), attrs};
    };
    ASSERT_TRUE(screen_steps(
        jorp,
        {
            {"", page(1, "lines.txt")},
            {"-D", page(1, "color desc:")},
            coloured("n2.4\r", ":"),
            coloured("-Dx3\r", message("-D must be followed by n, d, u, k or s")),
            coloured("\r", ":"),
            coloured("-Dk\r", message("Missing fg color in -D")),
            coloured("\r", ":"),
            coloured("_D", message("Cannot query the -D (--color) option")),
            coloured("\r", ":"),
        },
        {{'n', CellAttrs{.fg = 2, .bg = 1}}, {'s', CellAttrs{.fg = 2, .bg = 1, .reverse = true}}}));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// What the options that cannot be changed or queried, and the actions,
// say at run time; the screen stays as it was.
TEST_F(OptionCommandsTest, RunTimeReports) {
    // 80 columns: every report fits on the bottom row.
    PtyRun run = run_on({hundred}, 80);
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    struct Case {
        std::string keys;
        std::string report;
    };
    const Case cases[] = {
        {"-d", "Cannot change the -d (--dumb) option"},
        {"-+d", "Assume intelligent terminal"},
        {"-k", "Cannot change the -k (--jorpkey-file) option"},
        {"_D", "Cannot query the -D (--color) option"},
        {"_k", "Cannot query the -k (--jorpkey-file) option"},
        {"_p", "Cannot query the -p (--pattern) option"},
        {"_t", "Cannot query the -t (--tag) option"},
        {"-V", "jorp 444"},
        {"_V", "jorp 444"},
        {"_?", "Use \"h\" for help"},
        {"_o", "No log file"},
        {"-ocopy.log\r", "Input is not a pipe"},
        {"_T", "Tags file \"tags\""},
        {"_\"", "quotes \"\""},
        {"-\"<>\r_\"", "quotes <>"},
        {"-\"abc\r", "-\" must be followed by 1 or 2 chars"},
        {"_\"", "quotes <>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(
            screen_steps(jorp, {{c.keys, page(1, message(c.report))}, {"\r", page(1, ":")}}));
    }
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// -o at run time on piped input: the lines read so far go into the log at
// once, the rest as they are read.
TEST_F(OptionCommandsTest, LogFileStartedAtRunTime) {
    PtyRun run = run_on({});
    run.stdin_command = "seq 1 500 | sed 's/^/line /'";
    PtyScreen jorp(run);
    ASSERT_TRUE(
        screen_steps(jorp, {
                               {"", page(1, ":")},
                               {"_o", page(1, message("No log file"))},
                               {"\r", page(1, ":")},
                               {"-o", page(1, "log file:")},
                               {"copy.log\r", page(1, ":")},
                               {"_o", page(1, message("Log file \"copy.log\""))},
                               {"\r", page(1, ":")},
                               {"-ocopy2.log\r", page(1, message("Log file is already in use"))},
                               {"\r", page(1, ":")},
                           }));
    jorp.send("Gq");
    EXPECT_EQ(jorp.wait_exit(), 0);
    EXPECT_EQ(read_file(dir.path() + "/copy.log"), file_text(lines_of("line", 1, 500)));
}
