// jorp on a real terminal: it gives the terminal back as it found it on
// every way out (q, SIGTERM, SIGHUP, a failed start, Ctrl-Z), and the
// keyboard, Ctrl-C and the bells behave as a person at the terminal
// expects.
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

class TerminalTest : public testing::Test {
  protected:
    TempDir dir;
    std::string file = dir.write("ten.txt", [] {
        std::string text;
        for (int i = 1; i <= 10; i++)
            text += "line " + std::to_string(i) + "\n";
        return text;
    }());

    static PtyRun run_on(const std::vector<std::string>& args) {
        PtyRun run;
        run.args = args;
        return run;
    }
};

// Every way out gives the terminal back as it was found, with the cursor at
// the start of the bottom row: q, SIGTERM, and a start that fails (there
// the screen was never taken).
TEST_F(TerminalTest, EveryWayOutGivesTheTerminalBack) {
    struct Case {
        const char* name;
        bool missing_file;
        int signal; // 0: the q key
        int status;
    };
    const Case cases[] = {
        {"q", false, 0, 0},
        {"SIGTERM", false, SIGTERM, 128 + SIGTERM},
        {"failed start", true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyScreen jorp(run_on({c.missing_file ? dir.path() + "/no-such-file" : file}));
        if (!c.missing_file) {
            ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
            EXPECT_FALSE(jorp.canonical());
            if (c.signal != 0) {
                jorp.signal(c.signal);
            } else {
                jorp.send("q");
            }
        }
        EXPECT_EQ(jorp.wait_exit(), c.status);
        EXPECT_EQ(jorp.stty(), jorp.stty_at_start());
        if (!c.missing_file) {
            EXPECT_EQ(jorp.cursor_row(), 23);
            EXPECT_EQ(jorp.cursor_col(), 0);
        }
    }
}

// A row that fills the width is followed by the next row at once (the
// console's wrap, which a terminal would defer), and a control character
// and the prompt show in standout (reverse video).
TEST_F(TerminalTest, FullRowsAndStandoutColours) {
    std::string wide = std::string(80, 'a');
    std::string path = dir.write("wide.txt", wide + "\nnext\na\001b\n" + wide + "\n");
    PtyScreen jorp(run_on({path}));
    std::string prompt = path + " (END)";
    ScreenGrid want;
    want.rows = {wide, "next", "a^Ab", wide, prompt};
    want.attrs = {"", "", " ss", "", std::string(prompt.size(), 's')};
    want.legend = {{'s', CellAttrs{.reverse = true}}};
    want.cursor_row = 4;
    want.cursor_col = static_cast<int>(prompt.size());
    EXPECT_TRUE(screen_is(jorp, want));
}

// Scrolling forward writes each new full-width row on the bottom row and
// clears that row first: without the immediate wrap the clearing would wipe
// the row just written.
// A terminal narrower than any sensible page is still used as it is:
// assuming a wider one would let the terminal's own wrapping scroll the
// screen.
TEST_F(TerminalTest, AFiveColumnTerminalIsUsedAtItsWidth) {
    PtyRun run = run_on({dir.write("narrow.txt", "abcdefgh\n12\nvwxyz\n")});
    run.rows = 6;
    run.cols = 5;
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("r");
    ScreenGrid want;
    // "(END)" keeps its last columns: the prompt leaves two free.
    want.rows = {"abcde", "fgh", "12", "vwxyz", "~", "ND)"};
    want.cursor_row = 5;
    want.cursor_col = 3;
    EXPECT_TRUE(screen_is(jorp, want));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// With no size known (not from the terminal, LINES or COLUMNS), the usual
// 24 x 80 of a terminal: the first line stays on a 24-row screen.
TEST_F(TerminalTest, AnUnknownSizeIsTwentyFourRows) {
    PtyRun run = run_on({dir.write("long.txt", [] {
        std::string text;
        for (int i = 1; i <= 40; i++)
            text += "row " + std::to_string(i) + "\n";
        return text;
    }())});
    run.reports_size = false;
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.row(0), "row 1") << jorp.dump();
    EXPECT_EQ(jorp.row(22), "row 23") << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(TerminalTest, FullRowsSurviveScrolling) {
    std::string text;
    auto line = [](int i) {
        return (i < 10 ? "0" : "") + std::to_string(i) + std::string(78, 'x');
    };
    for (int i = 1; i <= 30; i++)
        text += line(i) + "\n";
    PtyScreen jorp(run_on({dir.write("full.txt", text)}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("jj");
    ScreenGrid want;
    for (int i = 3; i <= 25; i++)
        want.rows.push_back(line(i));
    want.rows.push_back(":");
    EXPECT_TRUE(screen_is(jorp, want));
}

TEST_F(TerminalTest, HangupRestoresModesAndWritesNothing) {
    PtyScreen jorp(run_on({file}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    std::string before = jorp.dump();
    int row = jorp.cursor_row(), col = jorp.cursor_col();
    jorp.signal(SIGHUP);
    EXPECT_EQ(jorp.wait_exit(), 128 + SIGHUP);
    EXPECT_EQ(jorp.stty(), jorp.stty_at_start());
    EXPECT_EQ(jorp.dump(), before);
    EXPECT_EQ(jorp.cursor_row(), row);
    EXPECT_EQ(jorp.cursor_col(), col);
}

// Signals whose default action ends a process: the terminal comes back
// first, and the status still names the signal.
TEST_F(TerminalTest, EveryEndingSignalGivesTheTerminalBack) {
    const int signals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
                           SIGPWR,  SIGSYS,  SIGXCPU, SIGXFSZ,   SIGTRAP, SIGABRT};
    for (int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        PtyScreen jorp(run_on({file}));
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.signal(sig);
        EXPECT_EQ(jorp.wait_exit(), 128 + sig);
        EXPECT_EQ(jorp.stty(), jorp.stty_at_start());
    }
}

// SIGTERM and SIGHUP end through the clean-up of q: JORPCLOSE runs, so a
// preprocessor's temporary file goes.
TEST_F(TerminalTest, TerminateAndHangupRunTheCloseCommand) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        std::string copy = dir.path() + "/copy";
        PtyRun run = run_on({file});
        run.env = {"JORPOPEN=cp %s " + copy + " && echo " + copy, "JORPCLOSE=true %s; rm %s"};
        PtyScreen jorp(run);
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        ASSERT_EQ(access(copy.c_str(), F_OK), 0);
        jorp.signal(sig);
        EXPECT_EQ(jorp.wait_exit(), 128 + sig);
        EXPECT_NE(access(copy.c_str(), F_OK), 0) << "the temporary file was left behind";
        EXPECT_EQ(jorp.stty(), jorp.stty_at_start());
    }
}

// With SIGHUP ignored (nohup), a terminal that goes away during a long
// read still ends jorp, as a hangup would.
TEST_F(TerminalTest, ATerminalThatGoesAwayEndsALongRead) {
    PtyRun run;
    run.program = "/bin/sh";
    run.args = {"-c", std::string("trap '' HUP; exec '") + JORP_BINARY + "'"};
    run.stdin_command = "exec yes";
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    long long before = process_read_bytes(jorp.pid());
    jorp.send("G");
    ASSERT_TRUE(jorp.wait_for([&] { return process_read_bytes(jorp.pid()) > before + (4 << 20); }))
        << "the read to the end did not start";
    jorp.hang_up();
    EXPECT_EQ(jorp.wait_exit(), 128 + SIGHUP);
}

// "jorp -" typed at a shell: standard input is the keyboard itself, which
// is refused like a file that cannot be opened.
TEST_F(TerminalTest, StandardInputThatIsTheTerminalIsRefused) {
    PtyScreen alone(run_on({"-"}));
    EXPECT_EQ(alone.wait_exit(), 1);
    EXPECT_TRUE(alone.contains("Standard input is a terminal")) << alone.dump();
    EXPECT_EQ(alone.stty(), alone.stty_at_start());

    PtyScreen with_file(run_on({"-", file}));
    ASSERT_TRUE(with_file.wait_for_text("Standard input is a terminal")) << with_file.dump();
    ASSERT_TRUE(with_file.wait_idle()) << with_file.dump();
    with_file.send("\r");
    ASSERT_TRUE(with_file.wait_for_text("line 10")) << with_file.dump();
    ASSERT_TRUE(with_file.wait_idle()) << with_file.dump();
    with_file.send("q");
    EXPECT_EQ(with_file.wait_exit(), 0);
}

// A terminal that cannot move the cursor gets the text copied as it is,
// after one line on the error stream, and not one escape sequence.
TEST_F(TerminalTest, ADumbTerminalGetsAPlainCopy) {
    for (const char* term : {"TERM=dumb", "TERM=", "TERM"}) {
        SCOPED_TRACE(term);
        PtyRun run = run_on({file});
        run.env = {term};
        run.keep_output = true;
        PtyScreen jorp(run);
        EXPECT_EQ(jorp.wait_exit(), 0);
        while (jorp.pump(0)) {
        }
        const std::string& sent = jorp.output();
        EXPECT_EQ(sent.find('\033'), std::string::npos) << sent;
        EXPECT_NE(sent.find("line 1\r\nline 2\r\n"), std::string::npos) << sent;
        EXPECT_NE(sent.find("line 10\r\n"), std::string::npos) << sent;
        EXPECT_NE(sent.find("The terminal cannot be driven"), std::string::npos) << sent;
        EXPECT_EQ(jorp.stty(), jorp.stty_at_start());
    }
}

TEST_F(TerminalTest, KeysComeFromTheTerminalWhenInputIsAPipe) {
    PtyRun run;
    run.stdin_command = "printf 'piped\\n'";
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.row(0), "piped") << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
    EXPECT_EQ(jorp.stty(), jorp.stty_at_start());
}

TEST_F(TerminalTest, UnknownSequenceEndingInQIsNoCommand) {
    PtyScreen jorp(run_on({file}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("\033[1;2q"); // an unknown CSI whose final byte is q
    ASSERT_TRUE(jorp.wait_idle()) << "the sequence ran as keys";
    jorp.send("\033"); // ESC alone: a key after about 50 ms, not a sequence
    ASSERT_TRUE(jorp.wait_idle());
    jorp.send("\033[Aq"); // Up and q typed together
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(TerminalTest, CtrlCRingsAndReturnsToTheCommand) {
    PtyScreen jorp(run_on({file}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("\003");
    EXPECT_TRUE(jorp.wait_for([&] { return jorp.bells() == 1; }));
    ASSERT_TRUE(jorp.wait_idle());
    jorp.send("\034"); // Ctrl-\ (SIGQUIT) is ignored while paging
    ASSERT_TRUE(jorp.wait_idle());
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// The two tests below need option strings on the command line, which jorp
// does not read yet; enable them when it does.
TEST_F(TerminalTest, CtrlCWithDashKQuitsWithStatus2) {
    PtyScreen jorp(run_on({"-K", file}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("\003");
    EXPECT_EQ(jorp.wait_exit(), 2);
    EXPECT_EQ(jorp.bells(), 1);
    EXPECT_EQ(jorp.stty(), jorp.stty_at_start());
}

TEST_F(TerminalTest, CtrlCWithDashQFlashesInsteadOfRinging) {
    PtyScreen jorp(run_on({"-Q", file}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("\003");
    EXPECT_TRUE(jorp.wait_for([&] { return jorp.flashes() == 1; }));
    ASSERT_TRUE(jorp.wait_idle());
    EXPECT_EQ(jorp.bells(), 0);
    EXPECT_FALSE(jorp.reverse_video());
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// Under a shell with job control, as from an interactive one: Ctrl-Z gives
// the shell the terminal in its normal settings; fg takes it again.
TEST_F(TerminalTest, CtrlZGivesTheShellTheTerminal) {
    PtyRun run;
    run.program = "/bin/sh";
    run.cwd = dir.path();
    run.args = {"-c",
                std::string("set -m; stty -a > before; '") + JORP_BINARY + "' '" + file +
                    "'; stty -a > stopping; mv stopping stopped; fg >/dev/null; echo status=$?"};
    PtyScreen shell(run);
    pid_t jorp = shell.find_process("jorp");
    ASSERT_NE(jorp, 0);
    ASSERT_TRUE(shell.wait_idle(5000, jorp)) << shell.dump();
    shell.send("\032");
    std::string stopped = dir.path() + "/stopped";
    ASSERT_TRUE(shell.wait_for([&] { return access(stopped.c_str(), F_OK) == 0; }));
    EXPECT_EQ(read_file(stopped), read_file(dir.path() + "/before"));
    ASSERT_TRUE(shell.wait_canonical(false)) << "fg did not take the terminal again";
    ASSERT_TRUE(shell.wait_idle(5000, jorp)) << shell.dump();
    ScreenGrid repainted;
    for (int i = 1; i <= 10; i++)
        repainted.rows.push_back("line " + std::to_string(i));
    while (repainted.rows.size() < 23)
        repainted.rows.push_back("~");
    repainted.rows.push_back("(END)");
    repainted.cursor_row = 23;
    repainted.cursor_col = 5;
    EXPECT_TRUE(screen_is(shell, repainted));
    shell.send("q");
    EXPECT_TRUE(shell.wait_for_text("status=0")) << shell.dump();
    EXPECT_EQ(shell.wait_exit(), 0);
    EXPECT_EQ(shell.stty(), shell.stty_at_start());
}

// Ctrl-Z while jorp asks whether to show a binary file: after fg the
// question is asked again, and the answer is taken.
TEST_F(TerminalTest, CtrlZAtTheBinaryQuestionAsksAgain) {
    std::string binary = dir.write("binary", std::string("bin\x01\x02\x03\x04\x05\x06\n", 10));
    PtyRun run;
    run.program = "/bin/sh";
    run.cwd = dir.path();
    run.args = {"-c", std::string("set -m; '") + JORP_BINARY + "' '" + binary +
                          "'; : > stopped; fg >/dev/null; echo status=$?"};
    PtyScreen shell(run);
    pid_t jorp = shell.find_process("jorp");
    ASSERT_NE(jorp, 0);
    ASSERT_TRUE(shell.wait_for_text("may be a binary file")) << shell.dump();
    ASSERT_TRUE(shell.wait_idle(5000, jorp)) << shell.dump();
    shell.send("\032");
    std::string stopped = dir.path() + "/stopped";
    ASSERT_TRUE(shell.wait_for([&] { return access(stopped.c_str(), F_OK) == 0; }));
    ASSERT_TRUE(shell.wait_canonical(false)) << "fg did not take the terminal again";
    ASSERT_TRUE(shell.wait_idle(5000, jorp)) << shell.dump();
    shell.send("y");
    EXPECT_TRUE(shell.wait_for_text("bin^A^B")) << shell.dump();
    ASSERT_TRUE(shell.wait_idle(5000, jorp)) << shell.dump();
    shell.send("q");
    EXPECT_TRUE(shell.wait_for_text("status=0")) << shell.dump();
    EXPECT_EQ(shell.wait_exit(), 0);
}

} // namespace
