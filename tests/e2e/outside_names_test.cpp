// Text that comes from outside jorp (file names, the names a preprocessor
// prints) on its way to a shell and to the screen: it never runs as a
// command, it opens exactly as given, and it never drives the terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

// Names an attacker would choose: each runs `touch CANARY` if it reaches
// /bin/sh unquoted, and the last ones are mangled by a shell-style unquote.
const char* const HOSTILE_NAMES[] = {
    "x;touch CANARY;.txt",
    "$(touch CANARY).txt",
    "`touch CANARY`.txt",
    "a|touch CANARY",
    "b&&touch CANARY&",
    "c'$(touch CANARY)'",
    "d\"$(touch CANARY)\"",
    "a\\b.txt",
    "\"q\".txt",
    ">CANARY",
};

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Each name through JORPOPEN and JORPCLOSE: the file's own text shows (it
// opened exactly as named), q ends jorp, and no command ran from the name.
void page_hostile_names(const std::string& open_format, const std::vector<std::string>& env = {}) {
    for (size_t i = 0; i < std::size(HOSTILE_NAMES); i++) {
        SCOPED_TRACE(HOSTILE_NAMES[i]);
        TempDir dir;
        dir.write(HOSTILE_NAMES[i], "text of file " + std::to_string(i) + "\n");
        PtyRun run;
        run.cwd = dir.path();
        run.args = {HOSTILE_NAMES[i]};
        run.env = {"JORPOPEN=" + open_format, "JORPCLOSE=true %s %s"};
        run.env.insert(run.env.end(), env.begin(), env.end());
        PtyScreen jorp(run);
        EXPECT_TRUE(jorp.wait_for_text("text of file " + std::to_string(i))) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.send("q");
        EXPECT_EQ(jorp.wait_exit(), 0);
        EXPECT_FALSE(exists(dir.path() + "/CANARY")) << "a command ran from the name";
    }
}

TEST(OutsideNamesTest, HostileNamesThroughANameModePreprocessor) {
    page_hostile_names("printf '%%s\\n' %s");
}

TEST(OutsideNamesTest, HostileNamesThroughAPipeModePreprocessor) {
    page_hostile_names("|cat %s");
}

// A quoting that /bin/sh does not share (another escape text, special
// characters left out, quotes it does not know) makes such names
// unquotable: they open directly, never through the shell.
TEST(OutsideNamesTest, HostileNamesUnderACustomQuoting) {
    const std::vector<std::string> quotings[] = {
        {"JORPMETAESCAPE=Q"},
        {"JORPMETACHARS=;"},
        {"JORPMETAESCAPE="},
        {"JORPMETACHARS=;$", "JORPMETAESCAPE=\\"},
    };
    for (const std::vector<std::string>& quoting : quotings) {
        SCOPED_TRACE(testing::PrintToString(quoting));
        page_hostile_names("|cat %s", quoting);
    }
}

// A wildcard whose only match holds a newline opens that file, as the same
// name opens from the command line.
TEST(OutsideNamesTest, AWildcardMatchingANameWithANewlineOpensIt) {
    TempDir dir;
    dir.write("nl\nname.txt", "text behind the newline\n");
    PtyRun run;
    run.cwd = dir.path();
    run.args = {dir.write("first.txt", "first file\n")};
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_for_text("first file")) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send(":enl*\r");
    EXPECT_TRUE(jorp.wait_for_text("text behind the newline")) << jorp.dump();
    EXPECT_TRUE(jorp.wait_for_text("nl^Jname.txt")) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// "-E" would be an option of cat and show every line ending in "$".
TEST(OutsideNamesTest, ANameStartingWithADashIsNoOption) {
    TempDir dir;
    dir.write("-E", "dash file\n");
    PtyRun run;
    run.cwd = dir.path();
    run.args = {"--", "-E"};
    run.env = {"JORPOPEN=|cat %s"};
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.row(0), "dash file");
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// A preprocessor that reads its standard input gets nothing from the
// keyboard: the file is then read as it is, and keys stay commands.
TEST(OutsideNamesTest, APreprocessorNeverReadsTheKeyboard) {
    TempDir dir;
    PtyRun run;
    run.args = {dir.write("plain.txt", "plain text\n")};
    run.env = {"JORPOPEN=|cat"};
    PtyScreen jorp(run);
    EXPECT_TRUE(jorp.wait_for_text("plain text")) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

PtyRun run_args(std::vector<std::string> args) {
    PtyRun run;
    run.args = std::move(args);
    run.cols = 132;
    return run;
}

// Characters that reorder or hide text (U+202E turns the rest of the row
// around) show in a name as they show in content, never raw.
TEST(OutsideNamesTest, UnprintableCharactersOfANameShowAsCodePoints) {
    TempDir dir;
    const std::string odd = "a\u202Eb\u200Bc\u2028d\uFEFF";
    const std::string shown = "a<U+202E>b<U+200B>c<U+2028>d<U+FEFF>";
    PtyScreen gone(run_args({dir.path() + "/" + odd + "missing"}));
    EXPECT_EQ(gone.wait_exit(), 1);
    EXPECT_TRUE(gone.contains(shown + "missing: No such file")) << gone.dump();

    std::string binary =
        dir.write(odd + "binary", std::string("\x01\x02\x03\x04\x05\x06\x07\n", 8));
    PtyScreen asked(run_args({binary}));
    EXPECT_TRUE(asked.wait_for_text(shown + "binary\" may be a binary file")) << asked.dump();
    for (const char* raw : {"\u202E", "\u200B", "\u2028", "\uFEFF"})
        EXPECT_FALSE(asked.contains(raw)) << asked.dump();
    asked.send("n");
    EXPECT_EQ(asked.wait_exit(), 1);
}

} // namespace
