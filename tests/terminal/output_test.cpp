// The output buffer: the -R colour interpreter (what reaches the terminal
// for the input's escape sequences), sequences cut by a flush, the message
// format and its outside text, and where messages go before the display.
#include "terminal/output.h"

#include <gtest/gtest.h>

#include <climits>

#include "base/process.h"
#include "display/line_assembly.h"
#include "display/scroll.h"
#include "settings/option_table.h"
#include "support/captured_fd.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/repaint.h"
#include "text/charset.h"

namespace {

// SetUp initialises each module and treats stdout as a terminal with a started 24x80 display.
// shown() feeds the bytes one at a time through out_putc, flushes, and returns what reached fd 1.
class OutputTest : public testing::Test {
  protected:
    void SetUp() override {
        opt_table_init();
        cs_init();
        la_init();
        out_init();
        con_init();
        stdout_is_terminal = 1;
        display_started = 1;
        screen_height = 24;
        screen_width = 80;
    }
    std::string shown(const std::string& bytes) {
        for (unsigned char c : bytes)
            out_putc(c);
        out_flush();
        return screen.take();
    }
    CapturedFd screen{1};
};

// The console's SGR strings for normal and bold text, with the default foreground 39 and
// background 49 always written.
const std::string NORMAL = "\033[0;39;49m";
const std::string BOLD = "\033[0;1;39;49m";

TEST_F(OutputTest, ColourInterpreter) {
    // A value of 2 turns the colour interpreter on; with 1, bytes pass unchanged (see
    // WithoutDashCapitalRBytesPassUnchanged).
    opt_raw_control_chars = 2;
    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    // Each accepted SGR is written again as a whole state: 0, the modes, then foreground and
    // background. For example ESC [1;31m becomes 0;1;31;49, with the default background filled in.
    // A bad parameter drops the sequence whole, and another final byte breaks it off, so that byte
    // shows as text.
    const Case cases[] = {
        {"bold red", "a\033[1;31mb", "a\033[0;1;31;49mb"},
        {"bright colours", "\033[91;104mx", "\033[0;91;104mx"},
        {"background", "\033[42mx", "\033[0;39;42mx"},
        {"256 colours", "\033[38;5;208;48;5;22mx", "\033[0;38;5;208;48;5;22mx"},
        {"24-bit", "\033[38;2;10;200;30mx", "\033[0;38;2;10;200;30;49mx"},
        {"colon forms", "\033[38:5:208;48:2::1:2:3mx", "\033[0;38;5;208;48;2;1;2;3mx"},
        {"colon form without colour space", "\033[38:2:1:2:3mx", "\033[0;38;2;1;2;3;49mx"},
        {"every mode", "\033[1;2;3;4;5;7;8;9mx", "\033[0;1;2;3;4;5;7;8;9;39;49mx"},
        {"curly underline", "\033[4:3mx", "\033[0;4;39;49mx"},
        {"modes off", "\033[1;3;4m\033[22;23;24mx", "\033[0;1;3;4;39;49m" + NORMAL + "x"},
        {"unknown numbers ignored", "\033[53;1;99mx", BOLD + "x"},
        {"empty parameter is a reset", "\033[1;;32mx", "\033[0;32;49mx"},
        {"underline colour skipped", "\033[58;5;1;4mx", "\033[0;4;39;49mx"},
        {"256 colour out of range dropped whole", "\033[1;38;5;256mx", "x"},
        {"256 colour cut short dropped whole", "\033[38;5mx", "x"},
        {"blank in the parameters dropped whole", "\033[ 1mx", "x"},
        // Sequences end where line assembly ends them (it cuts the others
        // from the row, so they never come here whole).
        {"what line assembly takes for a sequence dropped whole", "\033(1mx", "x"},
        {"sub-parameters without CSI dropped whole", "\033:10:200:30mx", "x"},
        {"other final byte breaks the sequence off", "\033[1xy", "xy"},
        {"screen clear broken off", "\033[2Jx", "Jx"},
        {"cursor move broken off", "\033[5;5Hx", "Hx"},
        {"charset switch dropped", "\033(0q", "q"},
        {"title: the ESC dropped alone", "\033]0;t\033\\x", "]0;t\\x"},
        {"ESC before a control byte dropped alone", "\033\ra", "\ra"},
        {"text without sequences", "plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both modules are reset for each case, so no colour state carries from one case into the
        // next.
        out_init();
        con_init();
        EXPECT_EQ(shown(c.input), c.output);
    }
}

TEST_F(OutputTest, InterpreterStateCarriesAndResets) {
    opt_raw_control_chars = 2;
    // A colour keeps the modes before it; ESC [ m and ESC [ 0 m reset all.
    EXPECT_EQ(shown("\033[1ma\033[32mb"), BOLD + "a\033[0;1;32;49mb");
    EXPECT_EQ(shown("\033[mc"), NORMAL + "c");
    // The 256-colour background is written in its 48;5;3 form after the default foreground, and
    // ESC [0m then resets to NORMAL.
    EXPECT_EQ(shown("\033[1;7;48;5;3m\033[0md"), "\033[0;1;7;39;48;5;3m" + NORMAL + "d");
}

TEST_F(OutputTest, CutSequenceCompletedByTheNextFlush) {
    opt_raw_control_chars = 2;
    struct Case {
        const char* name;
        std::string first, rest;
    };
    const Case cases[] = {
        {"inside the parameters", "ab\033[1", "mc"},
        {"after ESC [", "ab\033[", "1mc"},
        {"after a lone ESC", "ab\033", "[1mc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out_init();
        con_init();
        // Only the text before the ESC is written. The partial sequence is held and completed by
        // the next part into a switch to bold.
        EXPECT_EQ(shown(c.first), "ab");
        EXPECT_EQ(shown(c.rest), BOLD + "c");
    }
}

TEST_F(OutputTest, SequenceFillingTheWholeBufferIsDropped) {
    opt_raw_control_chars = 2;
    // 1500 parameter digits are more than the buffer holds. The ESC and the start of the sequence
    // are dropped, and the remaining digits and x come out as text.
    std::string endless = "\033[" + std::string(1500, '1') + "x";
    std::string out = shown(endless);
    EXPECT_EQ(out.find('\033'), std::string::npos);
    EXPECT_NE(out.find("111x"), std::string::npos) << out;
    EXPECT_LT(out.size(), endless.size());
}

TEST_F(OutputTest, WithoutDashCapitalRBytesPassUnchanged) {
    opt_raw_control_chars = 1;
    EXPECT_EQ(shown("\033[31mx"), "\033[31mx");
}

TEST_F(OutputTest, NewlineIsCarriageReturnLineFeedOnATerminal) {
    // No -R is needed; stdout being a terminal is enough to put a carriage return before each line
    // feed.
    EXPECT_EQ(shown("a\nb"), "a\r\nb");
}

TEST_F(OutputTest, FormatArguments) {
    struct Case {
        const char* name;
        const char* format;
        std::vector<MsgArg> args;
        std::string output;
        int written;
    };
    // written is the number of characters produced; for example "Cannot seek to line number 0" is
    // 28. An unknown conversion like %q consumes no argument, so %d still gets 5, and %s with no
    // argument writes nothing.
    const Case cases[] = {
        {"line number zero",
         "Cannot seek to line number %n",
         {0},
         "Cannot seek to line number 0",
         28},
        {"unknown conversion takes nothing", "a%qb%d", {5}, "ab5", 3},
        {"64-bit numbers",
         "%d %d",
         {INT64_MAX, INT64_MIN},
         "9223372036854775807 -9223372036854775808",
         40},
        {"text", "[%s]", {"name"}, "[name]", 6},
        {"missing argument", "%s.", {}, ".", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int n = 0;
        // out_printf takes its arguments as a braced list, so the call is chosen by how many
        // arguments the case has.
        switch (c.args.size()) {
        case 0:
            n = out_printf(c.format);
            break;
        case 1:
            n = out_printf(c.format, {c.args[0]});
            break;
        default:
            n = out_printf(c.format, {c.args[0], c.args[1]});
            break;
        }
        out_flush();
        EXPECT_EQ(screen.take(), c.output);
        EXPECT_EQ(n, c.written);
    }
}

TEST_F(OutputTest, OutsideTextCannotDriveTheTerminal) {
    struct Case {
        const char* name;
        const char* charset;
        std::string text;
        std::string shown;
    };
    // Text from outside is written so that none of its bytes acts on the terminal. In ASCII, ESC
    // is spelled out and control bytes get caret form. A C1 byte or code point is shown as <9B> or
    // <U+009B>, and each malformed UTF-8 byte is shown in angle brackets. A nullptr charset keeps
    // whatever cs_init chose.
    const Case cases[] = {
        {"escape in ascii", "ascii", "a\033[31mb", "aESC[31mb"},
        {"bell and DEL in ascii", "ascii", "\a\x7f", "^G^?"},
        {"C1 byte outside UTF-8", "iso8859",
         "\x9b"
         "2J",
         "<9B>2J"},
        {"C1 code point in UTF-8", "utf-8",
         "\xc2\x9b"
         "2J",
         "<U+009B>2J"},
        {"malformed UTF-8", "utf-8", "\xff\xe4\xb8", "<FF><E4><B8>"},
        {"letters in UTF-8 untouched", "utf-8", "caf\xc3\xa9 \xe4\xb8\xad",
         "caf\xc3\xa9 \xe4\xb8\xad"},
        {"control bytes a definition calls printable", nullptr, "\033\x9b", "^[<9B>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cs_init();
        if (c.charset) cs_select_named(c.charset, 1);
        out_printf("%s", {c.text.c_str()});
        out_flush();
        EXPECT_EQ(screen.take(), c.shown);
    }
}

// One finished row: "a", a bold "b" (an overstruck one), "c", the line end.
const unsigned char ROW_BYTES[] = "abc\n";
// One attribute per byte of ROW_BYTES, with 0 for the newline.
const CharAttr ROW_ATTRS[] = {0, CA_BOLD, 0, 0};

TEST_F(OutputTest, RowCellsInTheirColours) {
    // Going from plain to bold writes NORMAL, then BOLD. Going back writes NORMAL once, and the
    // row ends with CR LF.
    out_line(ROW_BYTES, ROW_ATTRS);
    // The reset that ends the row is the one the terminal already has.
    EXPECT_EQ(screen.take(), "a" + NORMAL + BOLD + "b" + NORMAL + "c\r\n");
}

TEST_F(OutputTest, RowIsNotWrittenWhileAnInterruptIsPending) {
    // repaint_done clears the flag, so the 1 checked below shows that the unwritten row was booked
    // for a repaint.
    repaint_done();
    pending_events = PENDING_INTERRUPT;
    out_line(ROW_BYTES, ROW_ATTRS);
    out_flush();
    EXPECT_EQ(screen.take(), "");
    EXPECT_EQ(repaint_pending, 1);
    // pending_events is global, so it is cleared to keep the interrupt out of later tests.
    pending_events = 0;
}

// With display_started at 0, the message goes to fd 2. It ends in CR LF while stdout counts as a
// terminal and in a bare LF once it does not, and the ESC in the file name is shown as ^[.
TEST(OutputMessages, ErrorBeforeTheDisplayGoesToTheErrorStream) {
    out_init();
    CapturedFd err(2);
    stdout_is_terminal = 1;
    display_started = 0;
    report_error("%s", {"x"});
    out_flush();
    EXPECT_EQ(err.take(), "x\r\n");
    stdout_is_terminal = 0;
    report_error("Cannot open %s", {"f\033"});
    out_flush();
    EXPECT_EQ(err.take(), "Cannot open f^[\n");
    EXPECT_EQ(error_count, 2);
}

TEST_F(OutputTest, ErrorOnTheBottomRowWaitsForAKey) {
    CapturedFd keys(0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], " ", 1), 1);
    // fd 0 becomes a pipe that already holds a space, so the prompt's wait for a key ends at once.
    dup2(fds[0], 0);
    screen_width = 30;
    report_error("%s", {"0123456789abc"});
    std::string out = screen.take();
    EXPECT_NE(out.find("\033[0;7;39;49m0123456789abc  (press RETURN)"), std::string::npos) << out;
    EXPECT_EQ(repaint_pending, 1); // 13 + 17 columns do not fit in 30
    close(fds[0]);
    close(fds[1]);
}

TEST_F(OutputTest, NoticeIsClearedByTheNextText) {
    // The notice is written with its suffix. The next text first returns to column 1 and clears
    // the row (CR, then ESC [K) before x is written.
    report_notice("Counting");
    std::string out = screen.take();
    EXPECT_NE(out.find("Counting... (interrupt to abort)"), std::string::npos) << out;
    out_putc('x');
    out_flush();
    EXPECT_EQ(screen.take(), "\r\033[K"
                             "x");
}

} // namespace
