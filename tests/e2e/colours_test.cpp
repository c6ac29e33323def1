// Colours and attributes as a terminal user expects them: jorp's own bold,
// underline and standout are the terminal's modes unless -D gave a pair;
// under -R each cell has the modes and colours its input asked for (256 and
// 24-bit ones too), a match adds reverse video and the colours come back
// after it, and no sequence of the input reaches the terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 6;

class ColoursTest : public testing::Test {
  protected:
    TempDir dir;

    static PtyRun run_on(const std::vector<std::string>& args) {
        PtyRun run;
        run.args = args;
        run.rows = ROWS;
        run.keep_output = true;
        return run;
    }
};

// A short file's first screen: its rows, then the prompt in reverse video.
ScreenGrid first_screen(std::vector<std::string> rows, std::vector<std::string> attrs,
                        std::vector<std::pair<char, CellAttrs>> legend, const std::string& prompt) {
    ScreenGrid want;
    attrs.resize(rows.size());
    rows.push_back(prompt);
    attrs.push_back(std::string(prompt.size(), 's'));
    legend.push_back({'s', CellAttrs{.reverse = true}});
    want.rows = std::move(rows);
    want.attrs = std::move(attrs);
    want.legend = std::move(legend);
    return want;
}

TEST_F(ColoursTest, DashDGivesBoldItsColourInPlaceOfTheMode) {
    std::string file = dir.write("page.txt", "b\bbo\bol\bld\bd _\bu\n");
    PtyScreen jorp(run_on({"-Dd12", file}));
    // PC 12 is bright red, the terminal's colour 9.
    EXPECT_TRUE(screen_is(
        jorp, first_screen({"bold u"}, {"BBBB u"},
                           {{'B', CellAttrs{.fg = 9}}, {'u', CellAttrs{.underline = true}}},
                           file + " (END)")));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// One row of every kind of SGR state, with sequences around it that are
// not colours: a title, a charset switch and a cursor move.
TEST_F(ColoursTest, RawColoursAreTheInputsOwn) {
    std::string file = dir.write(
        "ansi.txt", "\033]0;title\a\033(0x\033[5;5H"
                    "\033[1;31mA\033[0m \033[38;5;208mB\033[m \033[38;2;10;200;30mC\033[m "
                    "\033[3mD\033[m \033[7mE\033[m \033[4;44mF\033[m \033[48;5;22mG\033[m "
                    "\033[9mH\033[m I \033[38:5:208mJ\033[m\n"
                    "\033[1mA\033[mB\n");
    PtyScreen jorp(run_on({"-R", file}));
    EXPECT_TRUE(screen_is(jorp, first_screen({"0;title^GA B C D E F G H I J", "AB"},
                                             {"       ^^a b c d e f g h   j", "B"},
                                             {{'^', CellAttrs{.reverse = true}},
                                              {'a', CellAttrs{.fg = 1, .bold = true}},
                                              {'b', CellAttrs{.fg = 208}},
                                              {'c', CellAttrs{.fg = pty_rgb(10, 200, 30)}},
                                              {'d', CellAttrs{.italic = true}},
                                              {'e', CellAttrs{.reverse = true}},
                                              {'f', CellAttrs{.bg = 4, .underline = true}},
                                              {'g', CellAttrs{.bg = 22}},
                                              {'h', CellAttrs{.strike = true}},
                                              {'j', CellAttrs{.fg = 208}},
                                              {'B', CellAttrs{.bold = true}}},
                                             file + " (END)")));
    // Line assembly takes out the title's ESC ] (its text shows), the
    // charset switch and the cursor move, each with the byte that ends it.
    const std::string& sent = jorp.output();
    EXPECT_EQ(sent.find("\033]"), std::string::npos);
    EXPECT_EQ(sent.find("\033("), std::string::npos);
    EXPECT_EQ(sent.find("\033[5;5H"), std::string::npos);
    EXPECT_EQ(sent.find('\a'), std::string::npos);
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(ColoursTest, AMatchInColouredTextKeepsTheColoursAroundIt) {
    std::string file = dir.write("green.txt", "plain\n\033[32mgreen word here\033[m\n");
    PtyScreen jorp(run_on({"-R", file}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("/word\r");
    // "green " and " here" green, "word" green in reverse video.
    EXPECT_TRUE(jorp.wait_for([&] {
        for (int c = 0; c < 15; c++) {
            CellAttrs want{.fg = 2, .reverse = c >= 6 && c < 10};
            if (jorp.cell(0, c).attrs != want) return false;
        }
        return jorp.row(0) == "green word here";
    })) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// A sequence cut between two reads of a pipe colours the text after it.
TEST_F(ColoursTest, ASequenceCutBetweenTwoReads) {
    std::string go = dir.path() + "/go";
    ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
    PtyRun run = run_on({"-R"});
    run.stdin_command =
        "printf 'first\\n\\033[3'; read x < '" + go + "'; printf '2mgreen\\n'; exec sleep 600";
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_for_text("first")) << jorp.dump();
    // The cut sequence has been read: jorp waits on the pipe for more.
    ASSERT_TRUE(jorp.waits_reading_pipe()) << jorp.dump();
    {
        std::ofstream feed(go);
        feed << "go\n";
    }
    EXPECT_TRUE(jorp.wait_for([&] {
        return jorp.row(1) == "green" && jorp.cell(1, 0).attrs == CellAttrs{.fg = 2} &&
               jorp.cell(1, 4).attrs == CellAttrs{.fg = 2};
    })) << jorp.dump();
    jorp.send("\003q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

} // namespace
