// Leaving jorp for a program: "!" with the current file's name, "!!", the
// editor with "v", and "|" piping the screen's lines to a command. The
// terminal is the child's while it runs (cooked mode, Ctrl-C its alone),
// and jorp takes it back and shows the file again afterwards.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 10;
constexpr int TEXT_ROWS = ROWS - 1;

std::string numbered_lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; i++)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class ShellTest : public testing::Test {
  protected:
    TempDir dir;
    PtyRun run_in_dir(std::vector<std::string> args, std::vector<std::string> env = {}) {
        return pty_run_in(dir.path(), ROWS, std::move(args), std::move(env));
    }
};

bool bottom_is(PtyScreen& jorp, const std::string& text) {
    return jorp.wait_for([&] { return jorp.row(ROWS - 1) == text; }) && jorp.wait_idle();
}

// A file longer than the screen, and whether jorp shows its start.
const std::string THE_TEXT = "the text\n" + numbered_lines(2, 20);
bool shows_the_text(PtyScreen& jorp) {
    return jorp.wait_for([&] { return jorp.row(0) == "the text"; }) && jorp.wait_idle();
}

// Keys typed, and what the bottom row then reads.
testing::AssertionResult after(PtyScreen& jorp, const std::string& keys,
                               const std::string& bottom) {
    jorp.send(keys);
    if (bottom_is(jorp, bottom)) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "after " << testing::PrintToString(keys) << " want \"" << bottom << "\", saw:\n"
           << jorp.dump();
}

} // namespace

// The name would run three commands if the shell read it unquoted; it
// reaches printf whole, and "!!" runs the same command again.
TEST_F(ShellTest, PercentGivesTheNameWholeAndBangBangRunsItAgain) {
    const std::string name = "a b;touch C1;$(touch C2)`touch C3`.txt";
    dir.write(name, THE_TEXT);
    PtyScreen jorp(run_in_dir({name}));
    ASSERT_TRUE(shows_the_text(jorp));
    ASSERT_TRUE(after(jorp, "!printf '[%%s]\\n' %\r", "!done  (press RETURN)"));
    EXPECT_TRUE(jorp.contains("[" + name + "]")) << jorp.dump();
    jorp.send("\r");
    ASSERT_TRUE(shows_the_text(jorp));
    ASSERT_TRUE(after(jorp, "!!\r", "!done  (press RETURN)"));
    EXPECT_EQ(jorp.row(ROWS - 2), "[" + name + "]");
    jorp.send("\r");
    ASSERT_TRUE(shows_the_text(jorp));
    for (const char* canary : {"C1", "C2", "C3"})
        EXPECT_FALSE(exists(dir.path() + "/" + canary)) << canary << " was created";
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// While the command runs the terminal is in cooked mode and its input is
// the keyboard; Ctrl-C stops the command and not jorp (even with -K), and
// the command starts with no signal ignored.
TEST_F(ShellTest, TheTerminalIsTheCommandsWhileItRuns) {
    dir.write("f.txt", THE_TEXT);
    PtyScreen jorp(run_in_dir({"-K", "f.txt"}));
    ASSERT_TRUE(shows_the_text(jorp));
    // SIGINT and SIGQUIT are bits 2 and 4 of the mask of ignored signals.
    jorp.send("!read answer; echo \"got $answer\"; "
              "echo \"ignored $(( 0x$(grep SigIgn /proc/self/status | cut -f2) & 6 ))\"\r");
    ASSERT_TRUE(jorp.wait_canonical(true)) << jorp.dump();
    jorp.send("yes\r");
    ASSERT_TRUE(bottom_is(jorp, "!done  (press RETURN)"));
    EXPECT_TRUE(jorp.contains("got yes")) << jorp.dump();
    EXPECT_TRUE(jorp.contains("ignored 0")) << jorp.dump();
    EXPECT_FALSE(jorp.canonical());
    jorp.send("\r");
    ASSERT_TRUE(shows_the_text(jorp));

    jorp.send("!cat\r");
    ASSERT_NE(jorp.find_process("cat"), 0) << jorp.dump();
    ASSERT_TRUE(jorp.wait_canonical(true)) << jorp.dump();
    jorp.send("\x03");
    // The terminal echoes the Ctrl-C as "^C" where the cursor was.
    ASSERT_TRUE(bottom_is(jorp, "^C!done  (press RETURN)")) << jorp.dump();
    jorp.send("\r");
    ASSERT_TRUE(shows_the_text(jorp));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// The editor gets the whole name, however long, as an argument that is
// no option; the file is read again afterwards, with the editor's change.
TEST_F(ShellTest, EditorGetsTheWholeNameAndItsChangeShows) {
    dir.write("editor", "for last; do :; done\n"
                        "printf '%s\\n' \"$last\" > args.log\n"
                        "echo 'added by the editor' >> \"$last\"\n");
    const std::string long_name = std::string(230, 'n') + " x.txt";
    struct Case {
        std::string name;
        std::string argument;
    };
    const Case cases[] = {{long_name, long_name}, {"-dash.txt", "./-dash.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        dir.write(c.name, "first line\n");
        PtyScreen jorp(run_in_dir({"--", c.name}, {"VISUAL=sh editor"}));
        ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "first line"; })) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle());
        jorp.send("v");
        EXPECT_TRUE(jorp.wait_for([&] { return jorp.row(1) == "added by the editor"; }))
            << jorp.dump();
        EXPECT_EQ(read_file(dir.path() + "/args.log"), c.argument + "\n");
        jorp.send("q");
        EXPECT_EQ(jorp.wait_exit(), 0);
    }
}

// "|" sends the screen's lines (with "." or RETURN), from the top through
// a mark's line below the screen, or from a mark above it through the
// bottom; an empty bottom line ends the text. "|done" only when it ran.
TEST_F(ShellTest, PipeSendsTheLinesBetweenTheScreenAndAMark) {
    std::string text = numbered_lines(1, 100);
    text.replace(text.find("line 9\n"), 7, "\n");
    dir.write("f.txt", text);
    dir.write("g.txt", "other file\n");
    PtyScreen jorp(run_in_dir({"f.txt", "g.txt"}));
    ASSERT_TRUE(bottom_is(jorp, "f.txt (file 1 of 2)"));
    ASSERT_TRUE(after(jorp, "|.cat > screen\r", "|done  (press RETURN)"));
    EXPECT_EQ(read_file(dir.path() + "/screen"), text.substr(0, text.find("line 10\n")));
    ASSERT_TRUE(after(jorp, "\r40gma20g|a", "!"));
    ASSERT_TRUE(after(jorp, "cat > below\r", "|done  (press RETURN)"));
    EXPECT_EQ(read_file(dir.path() + "/below"), numbered_lines(20, 40));
    ASSERT_TRUE(after(jorp, "\r60g|\r", "!"));
    ASSERT_TRUE(after(jorp, "cat > enter\r", "|done  (press RETURN)"));
    EXPECT_EQ(read_file(dir.path() + "/enter"), numbered_lines(60, 60 + TEXT_ROWS - 1));
    ASSERT_TRUE(after(jorp, "\r|a", "!"));
    ASSERT_TRUE(after(jorp, "cat > above\r", "|done  (press RETURN)"));
    EXPECT_EQ(read_file(dir.path() + "/above"), numbered_lines(40, 60 + TEXT_ROWS - 1));
    ASSERT_TRUE(after(jorp, "\r:n", "g.txt (file 2 of 2) (END)"));
    ASSERT_TRUE(after(jorp, "|a", "!"));
    ASSERT_TRUE(after(jorp, "cat > elsewhere\r", "Mark not in current file  (press RETURN)"));
    EXPECT_FALSE(exists(dir.path() + "/elsewhere"));
    jorp.send("\rq");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// A command that stops reading early ends the pipe, not jorp.
TEST_F(ShellTest, PipeToACommandThatStopsReading) {
    dir.write("big.txt", numbered_lines(1, 200000));
    PtyScreen jorp(run_in_dir({"big.txt"}));
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "line 1"; })) << jorp.dump();
    ASSERT_TRUE(after(jorp, "|$", "!"));
    ASSERT_TRUE(after(jorp, "head -c 5 > first\r", "|done  (press RETURN)"));
    EXPECT_EQ(read_file(dir.path() + "/first"), "line ");
    jorp.send("\rq");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// A name holding a line end cannot be quoted for the shell: the commands
// that would need it on a command line are refused, and nothing runs.
TEST_F(ShellTest, ANameNoCommandLineCanCarryIsRefused) {
    const std::string name = "two\nlines.txt";
    dir.write(name, THE_TEXT);
    PtyScreen jorp(run_in_dir({name}, {"VISUAL=touch EDITED"}));
    ASSERT_TRUE(shows_the_text(jorp));
    const std::string refused = "The file name cannot be given to a shell command  (press RETURN)";
    ASSERT_TRUE(after(jorp, "!touch RAN; echo %\r", refused));
    ASSERT_TRUE(after(jorp, "\rv", refused));
    EXPECT_FALSE(exists(dir.path() + "/RAN"));
    ASSERT_TRUE(after(jorp, "\r!touch RAN %%\r", "!done  (press RETURN)"));
    EXPECT_TRUE(exists(dir.path() + "/RAN"));
    EXPECT_FALSE(exists(dir.path() + "/EDITED"));
    jorp.send("\rq");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// Standard input survives the command: the same lines come back, at the
// same place, and the terminal's new size is taken after it.
TEST_F(ShellTest, BackAtTheSamePlaceOfAPipeAtTheNewSize) {
    PtyRun run = run_in_dir({});
    run.stdin_command = "seq 1 50";
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "1"; })) << jorp.dump();
    ASSERT_TRUE(after(jorp, "10g", ":"));
    jorp.send("!cat\r");
    ASSERT_NE(jorp.find_process("cat"), 0) << jorp.dump();
    jorp.resize(ROWS + 2, 80);
    jorp.send("\x04");
    ASSERT_TRUE(jorp.wait_for_text("!done  (press RETURN)")) << jorp.dump();
    jorp.send("\r");
    EXPECT_TRUE(jorp.wait_for([&] {
        return jorp.row(0) == "10" && jorp.row(ROWS) == "20" && jorp.row(ROWS + 1) == ":";
    })) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// "!" runs through $SHELL; one that cannot start says why.
TEST_F(ShellTest, TheUsersShellRunsTheCommand) {
    dir.write("f.txt", THE_TEXT);
    dir.write("myshell", "#!/bin/sh\necho \"myshell ran: $2\"\n");
    chmod((dir.path() + "/myshell").c_str(), 0755);
    struct Case {
        std::string shell;
        std::string says;
    };
    const Case cases[] = {{dir.path() + "/myshell", "myshell ran: echo hi"},
                          {dir.path() + "/missing", dir.path() + "/missing: No such file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell);
        PtyScreen jorp(run_in_dir({"f.txt"}, {"SHELL=" + c.shell}));
        ASSERT_TRUE(shows_the_text(jorp));
        ASSERT_TRUE(after(jorp, "!echo hi\r", "!done  (press RETURN)"));
        EXPECT_TRUE(jorp.contains(c.says)) << jorp.dump();
        jorp.send("\r");
        ASSERT_TRUE(shows_the_text(jorp));
        jorp.send("q");
        EXPECT_EQ(jorp.wait_exit(), 0);
    }
}
