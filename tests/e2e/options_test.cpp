// Options from the command line and from JORP change what a person sees:
// chopped lines, line numbers, colours, squeezed blank lines, the status
// column, window and jump target, tab stops, colours of -D, prompts; -e, -E
// and -F end jorp at the end; -V prints the version; "+" and "++" commands
// run on the first file; -o logs piped input; -? shows the help first; a bad
// option is reported on the error stream and leaves the terminal as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

std::string numbered_lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; i++)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

class OptionsTest : public testing::Test {
  protected:
    TempDir dir;
    std::string ten = dir.write("ten.txt", numbered_lines(1, 10));
    std::string hundred = dir.write("hundred.txt", numbered_lines(1, 100));

    static PtyRun run_on(const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}) {
        PtyRun run;
        run.args = args;
        run.env = env;
        return run;
    }
};

TEST_F(OptionsTest, ChopFromTheCommandLineAndFromJorp) {
    std::string file = dir.write("long.txt", std::string(100, 'a') + "\nnext\n");
    const std::string chopped = "next";
    const std::string folded = std::string(20, 'a');
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string second_row;
    };
    const Case cases[] = {
        {{"-S", file}, {}, chopped},
        {{"--chop-long-lines", file}, {}, chopped},
        {{file}, {"JORP=-S"}, chopped},
        {{"-+S", file}, {"JORP=-S"}, folded},
        {{file}, {"JORP=-S", "JORP_IS_MORE=1"}, folded},
        {{file}, {"MORE=-S", "JORP_IS_MORE=1"}, chopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.env.empty() ? "" : " " + c.env.back()));
        PtyScreen jorp(run_on(c.args, c.env));
        // More mode ends at the end of a file that fits: only the rows count.
        EXPECT_TRUE(jorp.wait_for([&] { return jorp.row(1) == c.second_row; })) << jorp.dump();
        EXPECT_EQ(jorp.row(0), std::string(80, 'a'));
    }
}

TEST_F(OptionsTest, ScreenOptions) {
    std::string blanks = dir.write("blanks.txt", "a\n\n\n\nb\n");
    std::string tabs = dir.write("tabs.txt", "a\tb\tc\td\n");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{"-s", blanks}, {"a", "", "b", blanks + " (END)"}},
        {{blanks}, {"a", "", "", "", "b", blanks + " (END)"}},
        {{"-N", ten}, {"      1 line 1", "      2 line 2"}},
        {{"-J", ten}, {" line 1", " line 2"}},
        {{tabs}, {"a       b       c       d"}},
        {{"-x4", tabs}, {"a   b   c   d"}},
        {{"--tabs=3", tabs}, {"a  b  c  d"}},
        {{"-x3,7", tabs}, {"a  b   c   d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        PtyScreen jorp(run_on(c.args));
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        for (size_t r = 0; r < c.rows.size(); r++)
            EXPECT_EQ(jorp.row(static_cast<int>(r)), c.rows[r]) << r;
    }
}

TEST_F(OptionsTest, NoTildesWithTheTildeSwitch) {
    for (bool tildes : {true, false}) {
        SCOPED_TRACE(tildes);
        PtyScreen jorp(
            run_on(tildes ? std::vector<std::string>{ten} : std::vector<std::string>{"-~", ten}));
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.send("r");
        EXPECT_TRUE(jorp.wait_for([&] { return jorp.row(23) == "(END)"; })) << jorp.dump();
        EXPECT_EQ(jorp.row(9), "line 10");
        EXPECT_EQ(jorp.row(10), tildes ? "~" : "");
        EXPECT_EQ(jorp.row(22), tildes ? "~" : "");
    }
}

TEST_F(OptionsTest, WindowAndJumpTarget) {
    struct Case {
        std::vector<std::string> args;
        std::string keys;
        int row;
        std::string text;
    };
    const Case cases[] = {
        {{"-z5", hundred}, " ", 0, "line 6"},
        {{"-20", hundred}, " ", 0, "line 21"},
        {{hundred}, " ", 0, "line 24"},
        {{"-j3", hundred}, "50g", 2, "line 50"},
        {{"--jump-target=-2", hundred}, "50g", 21, "line 50"},
        {{"-j.5", hundred}, "50g", 11, "line 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        PtyScreen jorp(run_on(c.args));
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.send(c.keys);
        EXPECT_TRUE(jorp.wait_for([&] { return jorp.row(c.row) == c.text; })) << jorp.dump();
    }
}

// PC green on PC red is the terminal's green (2) on red (1).
TEST_F(OptionsTest, ColoursOfNormalText) {
    PtyScreen jorp(run_on({"-Dn2.4", ten}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.row(0), "line 1");
    EXPECT_EQ(jorp.cell(0, 0).attrs, (CellAttrs{.fg = 2, .bg = 1}));
}

// -R shows the colours that the input asks for and drops a sequence it
// does not understand: ESC ( 0 would switch the terminal to line drawing.
TEST_F(OptionsTest, RawColoursAndForeignSequences) {
    std::string file = dir.write("ansi.txt", "\033[31mred\033[0m plain\n\033(0lqk\n");
    PtyScreen jorp(run_on({"-R", file}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.row(0), "red plain");
    EXPECT_EQ(jorp.cell(0, 0).attrs.fg, 1);
    EXPECT_EQ(jorp.cell(0, 4).attrs, CellAttrs{});
    // The "l" ends the sequence as line assembly reads it; the rest shows
    // as plain letters, not as line drawing.
    EXPECT_EQ(jorp.row(1), "qk");
}

// -r sends control characters as they are; without it they show as ^X.
TEST_F(OptionsTest, RawControlCharacters) {
    std::string file = dir.write("raw.txt", "a\033[7mb\033[0mc\n");
    PtyScreen raw(run_on({"-r", file}));
    ASSERT_TRUE(raw.wait_idle()) << raw.dump();
    EXPECT_EQ(raw.row(0), "abc");
    EXPECT_TRUE(raw.cell(0, 1).attrs.reverse);
    PtyScreen shown(run_on({file}));
    ASSERT_TRUE(shown.wait_idle()) << shown.dump();
    EXPECT_EQ(shown.row(0), "aESC[7mbESC[0mc");
}

TEST_F(OptionsTest, PromptTemplates) {
    struct Case {
        std::vector<std::string> args;
        std::string prompt;
    };
    const Case cases[] = {
        {{"-Pshello", hundred}, "hello"},
        {{"-Pmmedium", "-m", hundred}, "medium"},
        {{"-PMlong", "-Pmmedium", "-M", hundred}, "long"},
        {{"-Pmmedium", hundred}, hundred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        PtyScreen jorp(run_on(c.args));
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        EXPECT_EQ(jorp.row(23), c.prompt);
        // Standout: reverse video.
        EXPECT_EQ(jorp.cell(23, 0).attrs, (CellAttrs{.reverse = true}));
    }
}

TEST_F(OptionsTest, QuitAtTheEnd) {
    struct Case {
        std::vector<std::string> args;
        std::string keys; // sent once the first screen waits for a key
        std::string last_row_shown;
    };
    const Case cases[] = {
        {{"-e", ten}, " ", "line 10"},
        {{"-e", hundred}, "G ", "line 100"},
        {{"-E", hundred}, "G", "line 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.keys);
        PtyScreen jorp(run_on(c.args));
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.send(c.keys);
        EXPECT_EQ(jorp.wait_exit(), 0) << jorp.dump();
        EXPECT_TRUE(jorp.contains(c.last_row_shown)) << jorp.dump();
        EXPECT_EQ(jorp.stty(), jorp.stty_at_start());
    }
}

// -F and -E on a file that fits end at once, with the file on the screen.
TEST_F(OptionsTest, QuitAtOnceWhenTheFileFits) {
    for (const char* option : {"-F", "-E", "--quit-if-one-screen"}) {
        SCOPED_TRACE(option);
        PtyScreen jorp(run_on({option, ten}));
        EXPECT_EQ(jorp.wait_exit(), 0) << jorp.dump();
        for (int r = 0; r < 10; r++)
            EXPECT_EQ(jorp.row(r), "line " + std::to_string(r + 1));
        EXPECT_EQ(jorp.stty(), jorp.stty_at_start());
    }
}

// A short file that ends jorp on its first screen leaves the shell's
// prompt just below the text: the cursor on the fourth row, cleared.
TEST_F(OptionsTest, AShortScreenEndsWithTheCursorBelowTheText) {
    std::string three = dir.write("three.txt", numbered_lines(1, 3));
    struct Case {
        std::vector<std::string> args;
        const char* keys;
    };
    const Case cases[] = {{{"-F", three}, ""}, {{"-X", three}, "q"}, {{three}, "q"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        PtyScreen jorp(run_on(c.args));
        if (*c.keys) {
            ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
            jorp.send(c.keys);
        }
        EXPECT_EQ(jorp.wait_exit(), 0) << jorp.dump();
        while (jorp.pump(0)) {
        }
        EXPECT_EQ(jorp.row(2), "line 3");
        EXPECT_EQ(jorp.row(3), "");
        // Without -F or -X the screen is jorp's to the bottom row.
        EXPECT_EQ(jorp.cursor_row(), c.args.size() == 2 ? 3 : 23) << jorp.dump();
        EXPECT_EQ(jorp.cursor_col(), 0);
    }
}

TEST_F(OptionsTest, FOnALongFileStays) {
    PtyScreen jorp(run_on({"-F", hundred}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.row(22), "line 23");
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(OptionsTest, VersionOnStandardOutput) {
    JorpResult piped = run_jorp(JorpRun{}.with_args({"-V", ten}));
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, "jorp 444\n");
    EXPECT_EQ(piped.err, "");
    PtyScreen jorp(run_on({"--version"}));
    EXPECT_EQ(jorp.wait_exit(), 0);
    EXPECT_EQ(jorp.row(0), "jorp 444");
    EXPECT_EQ(jorp.stty(), jorp.stty_at_start());
}

TEST_F(OptionsTest, StartUpCommands) {
    struct Case {
        std::vector<std::string> args;
        int row;
        std::string text;
    };
    const Case cases[] = {
        {{"+G", hundred}, 22, "line 100"},
        {{"++G", hundred}, 22, "line 100"},
        {{"+50%", hundred}, 0, "line 51"},
        {{"+40g", hundred}, 0, "line 40"},
        {{"-j3", "+40g", hundred}, 2, "line 40"},
        // A search, with +/ or with -p, puts its match on the target line.
        {{"+/line 50", hundred}, 0, "line 50"},
        {{"-pline 60", hundred}, 0, "line 60"},
        {{"-j3", "+/line 50", hundred}, 2, "line 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        PtyScreen jorp(run_on(c.args));
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        EXPECT_EQ(jorp.row(c.row), c.text) << jorp.dump();
    }
}

TEST_F(OptionsTest, StartUpErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"-Y"}, 1, "There is no -Y option (\"jorp --help\" for help)\n"},
        {{"--nosuch"}, 1, "There is no nosuch option (\"jorp --help\" for help)\n"},
        {{"--qu"}, 1, "qu is an ambiguous abbreviation (\"jorp --help\" for help)\n"},
        {{"--quiet=1"}, 1, "The quiet=1 option should not be followed by =\n"},
        {{"-bx"}, 1, "Number is required after -b\n"},
        {{"-b"}, 0, "Value is required after -b (--buffers)\n"},
        {{"--tag"}, 0, "Value is required after -t (--tag)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> args = c.args;
        if (c.status != 0) args.push_back(ten);
        JorpResult piped = run_jorp(JorpRun{}.with_args(args));
        EXPECT_EQ(piped.status, c.status);
        EXPECT_EQ(piped.err, c.err);
        EXPECT_EQ(piped.out, "");

        PtyScreen jorp(run_on(args));
        EXPECT_EQ(jorp.wait_exit(), c.status);
        EXPECT_EQ(jorp.row(0) + "\n", c.err);
        EXPECT_EQ(jorp.row(1), "");
        EXPECT_EQ(jorp.stty(), jorp.stty_at_start());
    }
}

// The JORP variable comes first, the command line after it.
TEST_F(OptionsTest, CommandLineAfterTheVariable) {
    JorpResult piped = run_jorp(JorpRun{}.with_args({"-b"}).with_env({"JORP=-Y"}));
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "There is no -Y option (\"jorp --help\" for help)\n");
}

} // namespace

namespace {

// -o names the file that piped input is copied to; quitting finishes it.
TEST_F(OptionsTest, LogFileOfPipedInput) {
    std::string log = dir.path() + "/copy.log";
    PtyRun run = run_on({"-o", log});
    run.stdin_command = "seq 1 50";
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.row(0), "1");
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
    std::string want;
    for (int i = 1; i <= 50; i++)
        want += std::to_string(i) + "\n";
    EXPECT_EQ(read_file(log), want);
}

// -? puts the help text before the files named.
TEST_F(OptionsTest, HelpFirst) {
    PtyScreen jorp(run_on({"-?", ten}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.row(1), "                           SUMMARY OF JORP COMMANDS");
}

} // namespace
