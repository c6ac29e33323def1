// The console's escape output: what reaches the terminal for each
// operation, the colour pairs, and the emulated immediate wrap.
#include "terminal/console.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/process.h"
#include "settings/option_table.h"
#include "support/captured_fd.h"
#include "support/modules.h"
#include "terminal/output.h"
#include "text/charset.h"

namespace {

class ConsoleTest : public testing::Test {
  protected:
    void SetUp() override { reset_modules_on_screen(24, 10); }
    CapturedFd screen{1};
};

TEST(ConsoleSize, FromTheEnvironmentWhenTheTerminalSaysNothing) {
    struct Case {
        const char* lines;
        const char* columns;
        int height, width;
    };
    const Case cases[] = {
        {"40", "132", 40, 132}, {nullptr, nullptr, 24, 80},
        {"0", "-5", 24, 80},    {"abc", "12x", 24, 80},
        {"1", "3", 2, 3},       {"99999999999999999999", "70000", 0xffff, 0xffff},
    };
    CapturedFd not_a_terminal(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lines ? c.lines : "unset") + " x " +
                     (c.columns ? c.columns : "unset"));
        if (c.lines)
            setenv("LINES", c.lines, 1);
        else
            unsetenv("LINES");
        if (c.columns)
            setenv("COLUMNS", c.columns, 1);
        else
            unsetenv("COLUMNS");
        con_size();
        EXPECT_EQ(screen_height, c.height);
        EXPECT_EQ(screen_width, c.width);
    }
}

TEST_F(ConsoleTest, AttributesAreTheTerminalsOwnModes) {
    struct Case {
        const char* name;
        CharAttr attr;
        const char* sgr;
    };
    const Case cases[] = {
        {"bold", CA_BOLD, "\033[0;1;39;49m"},
        {"bold and underline", CA_BOLD | CA_UNDERLINE, "\033[0;1;4;39;49m"},
        {"underline", CA_UNDERLINE, "\033[0;4;39;49m"},
        {"blink over bold", CA_BLINK | CA_BOLD, "\033[0;1;5;39;49m"},
        {"match is reverse video", CA_MATCH, "\033[0;7;39;49m"},
        {"binary is reverse video", CA_BINARY, "\033[0;7;39;49m"},
        {"no attribute keeps the colours", 0, ""},
        {"escape sequence bytes keep the colours", CA_ANSI, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        con_attr_off();
        screen.take();
        con_attr_on(c.attr);
        EXPECT_EQ(screen.take(), c.sgr);
    }
}

TEST_F(ConsoleTest, PairsGivenWithDashDAreUsedAsGiven) {
    con_attr_off();
    EXPECT_EQ(screen.take(), "\033[0;39;49m");
    // Numbers modulo 16; of two given pairs the higher attribute's shows,
    // and an attribute without a pair still adds its mode.
    color_bold = {27, 16};
    con_attr_on(CA_BOLD | CA_UNDERLINE);
    EXPECT_EQ(screen.take(), "\033[0;4;96;40m");
    color_standout = {14, 1};
    con_attr_on(CA_STANDOUT | CA_BOLD);
    EXPECT_EQ(screen.take(), "\033[0;93;44m");
    // -Dn: normal text and the terminal's own modes over it.
    color_normal = {7, 1};
    con_attr_on(CA_UNDERLINE);
    EXPECT_EQ(screen.take(), "\033[0;4;37;44m");
}

TEST_F(ConsoleTest, AttributesOverTheTextsOwnColours) {
    TermSgr green = {TERM_ITALIC, 2, TERM_DEFAULT_COLOR};
    con_set_text_sgr(green);
    EXPECT_EQ(screen.take(), "\033[0;3;32;49m");
    con_attr_switch(CA_MATCH);
    // The text's own colours, set again on the way, are already there.
    EXPECT_EQ(screen.take(), "\033[0;3;7;32;49m");
    // After the match the text's colours come back.
    con_attr_switch(0);
    EXPECT_EQ(screen.take(), "\033[0;3;32;49m");
    con_set_text_sgr(TermSgr{});
    EXPECT_EQ(screen.take(), "\033[0;39;49m");
}

TEST_F(ConsoleTest, SwitchIgnoresEscapeSequenceCells) {
    con_attr_on(CA_ANSI);
    con_attr_switch(0);
    EXPECT_EQ(screen.take(), "");
    con_attr_switch(CA_BOLD);
    EXPECT_EQ(screen.take(), "\033[0;39;49m\033[0;1;39;49m");
    con_attr_switch(CA_BOLD | CA_ANSI);
    EXPECT_EQ(screen.take(), "");
}

TEST_F(ConsoleTest, CursorAndClearing) {
    struct Case {
        const char* name;
        void (*op)();
        const char* bytes;
    };
    const Case cases[] = {
        {"home", con_home, "\033[1;1H"},
        {"lower left", con_lower_left, "\033[24;1H"},
        {"row 5", [] { con_goto_row(4); }, "\033[5;1H"},
        {"line start", con_line_start, "\r"},
        {"clear", con_clear, "\033[H\033[2J"},
        {"clear to end of row", con_clear_eol, "\033[K"},
        {"insert at the top", con_insert_top, "\033[H\033[L\033[K"},
        {"backspace in column 1 does nothing", con_backspace, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.op();
        EXPECT_EQ(screen.take(), c.bytes);
    }
}

TEST_F(ConsoleTest, WriteFlushesBufferedTextFirst) {
    out_puts("ab");
    con_backspace();
    EXPECT_EQ(screen.take(), "ab\b");
}

// A full row counts as ended at once; its line break is written before
// whatever comes next.
TEST_F(ConsoleTest, FullRowBreaksBeforeWhatFollows) {
    con_write("abcdefghij", 10);
    EXPECT_EQ(screen.take(), "abcdefghij");
    con_write("abcdefghijk", 11);
    EXPECT_EQ(screen.take(), "\r\nabcdefghij\r\nk");
    con_line_start();
    con_write("ab\tc", 4);
    EXPECT_EQ(screen.take(), "\rab\tc");
    con_write("\b\bxy", 4);
    EXPECT_EQ(screen.take(), "\b\bxy");
    con_write("zab", 3);
    EXPECT_EQ(screen.take(), "z\r\nab");
}

TEST_F(ConsoleTest, Utf8WidthsDecideTheWrap) {
    cs_select_named("utf-8", 1);
    // A wide character that does not fit goes to the next row first.
    con_write("aaaaaaaaa\xe4\xb8\xad", 12);
    EXPECT_EQ(screen.take(), "aaaaaaaaa\r\n\xe4\xb8\xad");
    // A composing accent takes no column; the row is full after 8 more.
    con_write("e\xcc\x81"
              "bcdefgh",
              10);
    EXPECT_EQ(screen.take(), "e\xcc\x81"
                             "bcdefgh");
    // An accent after the last column joins its character before the break.
    con_write("\xcc\x81z", 3);
    EXPECT_EQ(screen.take(), "\xcc\x81\r\nz");
    // A character cut between two writes is held until it is whole.
    con_write("aaaaaaaa\xe4", 9);
    EXPECT_EQ(screen.take(), "aaaaaaaa");
    con_write("\xb8\xad", 2);
    EXPECT_EQ(screen.take(), "\r\n\xe4\xb8\xad");
    // An accent after the last column in other colours: the break waits
    // past the colour change too.
    con_write("abcdefgh", 8);
    con_attr_on(CA_STANDOUT);
    con_write("\xcc\x81z", 3);
    std::string joined = screen.take();
    EXPECT_EQ(joined.substr(0, 10), "abcdefgh\033[") << joined;
    EXPECT_EQ(joined.substr(joined.size() - 6), "m\xcc\x81\r\nz") << joined;
}

TEST_F(ConsoleTest, RawEscapeSequencesTakeNoColumns) {
    con_write("\033[31mabcdefghij\033[m", 18);
    EXPECT_EQ(screen.take(), "\033[31mabcdefghij\r\n\033[m");
}

TEST_F(ConsoleTest, BottomRowFill) {
    con_lower_left();
    screen.take();
    con_attr_on(CA_STANDOUT);
    EXPECT_EQ(screen.take(), "\033[0;7;39;49m"); // reverse video would fill the row
    con_attr_on(CA_BOLD);
    EXPECT_EQ(screen.take(), "\033[0;1;39;49m\033[K");
    con_attr_off();
    EXPECT_EQ(screen.take(), "\033[0;39;49m\033[K");
    opt_clear_screen = 1;
    con_attr_on(CA_STANDOUT);
    con_attr_off();
    EXPECT_EQ(screen.take(), "\033[0;7;39;49m\033[0;39;49m");
    opt_clear_screen = 0;
    con_home();
    con_attr_on(CA_STANDOUT);
    con_attr_off();
    EXPECT_EQ(screen.take(), "\033[1;1H\033[0;7;39;49m\033[0;39;49m");
    // The row above the bottom one filled: the cursor stays there while
    // the break is owed, so a colour change fills nothing, and a mark of
    // no width still joins the last character.
    cs_select_named("utf-8", 1);
    con_goto_row(22);
    con_write("abcdefghij", 10);
    con_attr_on(CA_BOLD);
    con_write("\xcc\x81", 2);
    con_attr_off();
    con_write("k", 1);
    EXPECT_EQ(screen.take(), "\033[23;1Habcdefghij\033[0;1;39;49m\xcc\x81\033[0;39;49m\r\nk");
}

TEST_F(ConsoleTest, ClearBottomInNormalColours) {
    con_attr_on(CA_STANDOUT);
    screen.take();
    con_clear_bottom();
    EXPECT_EQ(screen.take(), "\r\033[0;39;49m\033[K\033[0;7;39;49m");
    opt_old_bot = 1;
    con_attr_off();
    screen.take();
    con_clear_bottom();
    EXPECT_EQ(screen.take(), "\033[24;1H\033[K");
}

TEST_F(ConsoleTest, CloseRestoresColoursOnTheBottomRow) {
    con_close();
    EXPECT_EQ(screen.take(), ""); // not open
    con_open();
    EXPECT_EQ(screen.take(), "\033[0;39;49m");
    con_attr_on(CA_BOLD);
    out_puts("x");
    con_close();
    EXPECT_EQ(screen.take(), "\033[0;1;39;49mx\033[0;39;49m\033[24;1H\033[K");
    con_give_back();
    EXPECT_EQ(screen.take(), ""); // closed: nothing to give back
}

TEST_F(ConsoleTest, GiveBackWhileOpen) {
    con_open();
    screen.take();
    con_give_back();
    EXPECT_EQ(screen.take(), "\030\033[0m\033[?5l\033[999;1H\033[K");
}

TEST_F(ConsoleTest, BellsAndFlash) {
    con_bell();
    EXPECT_EQ(screen.take(), "\a");
    con_edge_bell();
    EXPECT_EQ(screen.take(), "\a");
    opt_quiet = 1;
    con_bell();
    EXPECT_EQ(screen.take(), "\a");
    con_edge_bell();
    EXPECT_EQ(screen.take(), "\033[?5h\033[?5l");
    opt_quiet = 2;
    con_bell();
    EXPECT_EQ(screen.take(), "\033[?5h\033[?5l");
}

TEST_F(ConsoleTest, NothingReachesAStandardOutputThatIsNoTerminal) {
    stdout_is_terminal = 0;
    con_home();
    con_bell();
    con_attr_on(CA_BOLD);
    EXPECT_EQ(screen.take(), "");
}

} // namespace
