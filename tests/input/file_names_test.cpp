// File names as the shell reads them: quoting that survives /bin/sh,
// "%"/"#", wildcards, name lists, and the tests that refuse or flag files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/process.h"
#include "input/file_list.h"
#include "input/file_names.h"
#include "settings/option_table.h"
#include "support/env.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "text/charset.h"

namespace {

// Each test starts from the directory saved here, with both metacharacter variables unset,
// reset_modules called and the force and raw-control-character options off. The variables are
// unset first, so that the next quoting call after reset_modules reads them as unset.
class FileNamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        unsetenv("JORPMETACHARS");
        unsetenv("JORPMETAESCAPE");
        reset_modules();
        opt_force = 0;
        opt_raw_control_chars = 0;
    }
    // Several tests chdir into temporary directories, and this restores the saved directory even
    // when an ASSERT ended the test before its own chdir back.
    void TearDown() override { EXPECT_EQ(chdir(cwd), 0); }

    // getcwd fails for a path longer than this buffer, and the ASSERT in SetUp then stops the
    // test.
    char cwd[4096];
};

// A refusal by quote_for_shell is recorded as a non-fatal failure that names the input, and the
// caller still gets the string as quote_for_shell left it.
std::string quoted_or_fail(const std::string& name) {
    std::string quoted;
    EXPECT_TRUE(quote_for_shell(name.c_str(), &quoted)) << name;
    return quoted;
}

// What /bin/sh hands a program for the word, run in dir.
std::string shell_word(const std::string& dir, const std::string& word) {
    std::string command = "cd '" + dir + "' && printf '%s\\0' " + word;
    FILE* shell = popen(command.c_str(), "r");
    std::string out;
    int c;
    // Reading byte by byte keeps the NULs that separate the words.
    while ((c = getc(shell)) != EOF)
        out += static_cast<char>(c);
    // pclose returns the shell's exit status, so a word that makes the shell fail, such as an
    // unbalanced quote, fails the test.
    EXPECT_EQ(pclose(shell), 0) << command;
    return out;
}

// namelist_split takes a writable char*, so the string is taken by value and the caller's copy is
// never passed. namelist_next(nullptr) gives the first name, each later call gives the name after
// the one passed, and null ends the loop.
std::vector<std::string> split_names(std::string text) {
    NameList list;
    namelist_split(&list, text.data());
    std::vector<std::string> names;
    for (char* n = namelist_next(&list, nullptr); n; n = namelist_next(&list, n))
        names.push_back(n);
    return names;
}

} // namespace

// Each name must round-trip through quote and unquote, pass name_reaches_shell, and come back from
// /bin/sh as exactly one word. Names such as "$(touch pwned)" would create a file if the shell
// expanded them, and the stat after the loop checks for that file.
TEST_F(FileNamesTest, QuotedNamesReachTheShellUnchangedAndRunNothing) {
    TempDir dir;
    const char* names[] = {
        "my file.txt", "say \"hi\"", "it's",  "$HOME",    "`id`",           "back\\slash",
        "star*",       "semi;colon", "bang!", "-leading", "$(touch pwned)", "a'b\"c $d `e` \\f",
        "~tilde",      "#hash",      "x=1",   "50%",      "{a,b}",          "[ab]",
        "caf\xc3\xa9", "",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string quoted = quoted_or_fail(name);
        EXPECT_EQ(unquote_from_shell(quoted.c_str()), name);
        EXPECT_TRUE(name_reaches_shell(quoted.c_str()));
        // The empty name gets only the round-trip checks; its output from the shell is not
        // compared.
        if (*name) {
            EXPECT_EQ(shell_word(dir.path(), quoted), std::string(name) + '\0');
        }
    }
    struct stat st;
    EXPECT_NE(stat((dir.path() + "/pwned").c_str(), &st), 0) << "a quoted name ran a command";
}

// Each metacharacter is prefixed with a backslash, so C:\DOS\README doubles its backslashes. When
// reading back, a lone trailing backslash stays as it is, a double-quoted word ends at its closing
// quote (so " rest" is dropped), and a doubled quote inside quotes stands for one quote.
TEST_F(FileNamesTest, TheDefaultFormEscapesWithABackslash) {
    EXPECT_EQ(quoted_or_fail("a b"), "a\\ b");
    EXPECT_EQ(quoted_or_fail("plain-name.txt"), "plain-name.txt");
    EXPECT_EQ(quoted_or_fail("C:\\DOS\\README"), "C:\\\\DOS\\\\README");
    EXPECT_EQ(unquote_from_shell("a\\ b"), "a b");
    EXPECT_EQ(unquote_from_shell("ends\\"), "ends\\");
    EXPECT_EQ(unquote_from_shell("\"my file\" rest"), "my file");
    EXPECT_EQ(unquote_from_shell("\"say \"\"hi\"\"\""), "say \"hi\"");
}

// The name is refused both by quote_for_shell and by name_reaches_shell when it contains a
// newline, tab, escape or DEL.
TEST_F(FileNamesTest, NamesWithControlCharactersCannotBeQuoted) {
    for (const char* name : {"line\nbreak", "tab\there", "\x1b[31mred", "del\x7f"}) {
        std::string quoted = "untouched";
        EXPECT_FALSE(quote_for_shell(name, &quoted)) << name;
        EXPECT_FALSE(name_reaches_shell(name)) << name;
    }
}

// With JORPMETAESCAPE set but empty, a name that needs quoting is wrapped in the open and close
// quote characters instead, and one that needs none stays bare. Inside double quotes the shell
// still expands $ and backquotes, a backslash still escapes, and a double quote ends the quote, so
// these names are refused.
TEST_F(FileNamesTest, TheDoubleQuoteFormRefusesWhatTheShellExpandsInsideQuotes) {
    setenv("JORPMETAESCAPE", "", 1);
    EXPECT_EQ(quoted_or_fail("my file.txt"), "\"my file.txt\"");
    EXPECT_EQ(unquote_from_shell("\"my file.txt\""), "my file.txt");
    EXPECT_EQ(quoted_or_fail("plain"), "plain");
    std::string quoted;
    for (const char* name : {"a $b", "a`b", "a\\b", "say \"hi\""})
        EXPECT_FALSE(quote_for_shell(name, &quoted)) << name;
    // With both quote characters zeroed, nothing is left that can protect the space, so "a b" is
    // refused, while "ab" needs no quoting.
    open_quote = close_quote = 0;
    EXPECT_FALSE(quote_for_shell("a b", &quoted));
    EXPECT_EQ(quoted_or_fail("ab"), "ab");
}

// An empty JORPMETACHARS means space is no metacharacter. Setting the variable to a space
// afterwards changes nothing, because the set was read at the first quoting call.
TEST_F(FileNamesTest, MetacharactersComeFromTheEnvironmentOnFirstUse) {
    setenv("JORPMETACHARS", "", 1);
    EXPECT_EQ(quoted_or_fail("ab"), "ab");
    EXPECT_FALSE(is_metachar(' '));
    setenv("JORPMETACHARS", " ", 1);
    EXPECT_FALSE(is_metachar(' ')) << "the set is fixed at its first use";
}

// Whatever the variables say, a quoted form is one that /bin/sh reads back
// as the name; a name the configured quoting cannot make safe is
// unquotable.
TEST_F(FileNamesTest, OnlyFormsTheShellReadsBackAreGiven) {
    // For metachars and escape, nullptr means the variable is unset and "" means it is set but
    // empty. The table shows the rules. With escape "Q", ">PWNED.txt" is refused. With only ";" as
    // a metacharacter, the space and > stay unprotected, so those names are refused. The quote
    // characters '<' and a doubled backslash escape are refused. With "ab " as the set, each a, b
    // and space gets its own backslash, and sh reads that back as "a b".
    struct Case {
        const char* metachars; // nullptr: unset
        const char* escape;
        char quote;
        const char* name;
        const char* quoted; // nullptr: unquotable
    } cases[] = {
        {nullptr, "Q", '"', "plain", "plain"},     {nullptr, "Q", '"', ">PWNED.txt", nullptr},
        {";", nullptr, '"', "a;b", "a\\;b"},       {";", nullptr, '"', "a b", nullptr},
        {";", nullptr, '"', "x>y", nullptr},       {"", "", '"', "a b", nullptr},
        {nullptr, "", '"', "a b", "\"a b\""},      {nullptr, "", '<', "a b", nullptr},
        {nullptr, "", '\'', "a b", "'a b'"},       {nullptr, "\\\\", '"', "a b", nullptr},
        {"ab ", nullptr, '"', "a b", "\\a\\ \\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_modules();
        set_test_env("JORPMETACHARS", c.metachars);
        set_test_env("JORPMETAESCAPE", c.escape);
        open_quote = close_quote = c.quote;
        std::string quoted = "untouched";
        bool given = quote_for_shell(c.name, &quoted);
        EXPECT_EQ(given, c.quoted != nullptr) << quoted;
        // Only forms that were given reach the shell. A wrong given/refused result was already
        // reported on the line above.
        if (!given || c.quoted == nullptr) continue;
        EXPECT_EQ(quoted, c.quoted);
        // The check runs in the fixture's saved directory, and the output must be the name
        // followed by a single NUL.
        EXPECT_EQ(shell_word(cwd, quoted), std::string(c.name) + '\0');
    }
}

// Before any entry exists, % and # come back unchanged. After that, % is replaced with the current
// entry's name and # with the previous entry's name, copied as stored, backslash included. A
// doubled %% gives "%" and ## gives "#". A backslash-escaped % or # stays as written, backslash
// and all.
TEST_F(FileNamesTest, PercentAndHashNameTheCurrentAndPreviousFiles) {
    EXPECT_EQ(expand_percent("% and #"), "% and #");
    cur_entry = filelist_insert("cur\\ name", nullptr);
    prev_entry = filelist_insert("prev", cur_entry);
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"%", "cur\\ name"}, {"#", "prev"}, {"x%y#", "xcur\\ nameyprev"}, {"%%", "%"},
        {"%%%", "%%"},       {"##", "#"},   {"50\\%", "50\\%"},           {"a\\#b", "a\\#b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand_percent(c.text), c.expanded) << c.text;
}

// "x*y" is created as a real file name, so the pattern x*y matches both it and xzy. Each match
// comes back quoted, so the * in "x*y" is escaped, and the matches are joined by spaces. A pattern
// that matches nothing comes back quoted, with its * escaped. In secure_mode, patterns are left as
// typed and completion fails.
TEST_F(FileNamesTest, WildcardsExpandToQuotedNamesAndEscapedOnesStayLiteral) {
    TempDir dir;
    for (const char* name : {"a b", "x*y", "xzy", "one.txt", "two.txt"})
        dir.write(name, "");
    // The patterns are relative, so the test works inside the directory; TearDown restores the old
    // one if an ASSERT stops the test early.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"*.txt", "one.txt two.txt"}, {"a\\ *", "a\\ b"},   {"x*y", "x\\*y xzy"},
        {"x\\*y", "x\\*y"},           {"\"a b\"", "a\\ b"}, {"no\\ such*", "no\\ such\\*"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand_names(c.text), c.expanded) << c.text;
    std::string names;
    // complete_names fills names with the file names that begin with the prefix. Here only one.txt
    // begins with "on", and a prefix with no match returns false.
    ASSERT_TRUE(complete_names("on", &names));
    EXPECT_EQ(names, "one.txt");
    EXPECT_FALSE(complete_names("zz", &names));
    secure_mode = 1;
    EXPECT_EQ(expand_names("*.txt"), "*.txt");
    EXPECT_FALSE(complete_names("on", &names));
    ASSERT_EQ(chdir(cwd), 0);
}

// Names split at spaces that are neither escaped by a backslash nor inside double quotes, and each
// name keeps its backslashes and quotes. Runs of spaces give no empty names.
// namelist_prev(nullptr) gives the last name and then walks back to null before the first.
TEST_F(FileNamesTest, NameListsSplitOnUnescapedUnquotedSpaces) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(split_names("  a\\ b  c \"d e\" f"), (Names{"a\\ b", "c", "\"d e\"", "f"}));
    EXPECT_EQ(split_names("   "), Names{});
    std::string text = "one two  three";
    NameList list;
    namelist_split(&list, text.data());
    char* last = namelist_prev(&list, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last, "three");
    char* middle = namelist_prev(&list, last);
    ASSERT_NE(middle, nullptr);
    EXPECT_STREQ(middle, "two");
    char* first = namelist_prev(&list, middle);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "one");
    EXPECT_EQ(namelist_prev(&list, first), nullptr);
}

// The result is the text after the last '/'. A trailing slash gives an empty result, and a
// backslash is not treated as a separator.
TEST_F(FileNamesTest, LastPathComponent) {
    EXPECT_STREQ(path_last_component("/usr/share/doc"), "doc");
    EXPECT_STREQ(path_last_component("name"), "name");
    EXPECT_STREQ(path_last_component("dir/"), "");
    EXPECT_STREQ(path_last_component("back\\slash"), "back\\slash");
}

// bad_file_message returns true and fills message for a directory, for a non-regular file such as
// a FIFO, and for a missing file, where it uses the system's error text; a regular file passes.
// With opt_force set, directories and FIFOs pass too.
TEST_F(FileNamesTest, DirectoriesSpecialAndMissingFilesAreRefused) {
    TempDir dir;
    std::string regular = dir.write("regular", "text\n");
    std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string missing = dir.path() + "/missing";
    std::string message;
    EXPECT_FALSE(bad_file_message(regular.c_str(), &message));
    ASSERT_TRUE(bad_file_message(dir.path().c_str(), &message));
    EXPECT_EQ(message, dir.path() + " is a directory");
    EXPECT_TRUE(is_directory(dir.path().c_str()));
    ASSERT_TRUE(bad_file_message(fifo.c_str(), &message));
    EXPECT_EQ(message, fifo + " is not a regular file (use -f to see it)");
    ASSERT_TRUE(bad_file_message(missing.c_str(), &message));
    EXPECT_EQ(message, missing + ": No such file or directory");
    opt_force = 1;
    EXPECT_FALSE(bad_file_message(dir.path().c_str(), &message));
    EXPECT_FALSE(bad_file_message(fifo.c_str(), &message));
}

// Per these cases, five control bytes at the start are not binary but six are, and control bytes
// after 400 bytes of text lie outside the sample. Colour escape sequences count as binary unless
// opt_raw_control_chars is 2. The two bytes of é are binary under ascii but not under utf-8.
TEST_F(FileNamesTest, MoreThanFiveBinaryCharactersMakeABinaryFile) {
    TempDir dir;
    std::string text(400, 'x');
    std::string colours = "\x1b[1;31mred\x1b[m\x1b[4mu\x1b[m\x1b[32mgreen\x1b[m\n";
    std::string accents;
    for (int i = 0; i < 50; i++)
        accents += "caf\xc3\xa9 ";
    struct Case {
        const char* name;
        std::string bytes;
        const char* charset;
        int raw;
        int binary;
    } cases[] = {
        {"five", std::string(5, '\x01') + text, "ascii", 0, 0},
        {"six", std::string(6, '\x01') + text, "ascii", 0, 1},
        {"beyond-the-sample", text + std::string(50, '\x01'), "ascii", 0, 0},
        {"colours", colours, "ascii", 0, 1},
        {"colours-raw", colours, "ascii", 2, 0},
        // An escape sequence cut off by the end of the sample ends there.
        {"cut-sequence", std::string(250, 'x') + "\x1b[1;2" + std::string(50, '\x01'), "ascii", 2,
         0},
        {"accents-ascii", accents, "ascii", 0, 1},
        {"accents-utf-8", accents, "utf-8", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The charsets are set up again before each case, and the named charset must be selected
        // (return 1) before the file is tested.
        cs_init();
        ASSERT_EQ(cs_select_named(c.charset, 0), 1);
        opt_raw_control_chars = c.raw;
        int fd = open(dir.write(c.name, c.bytes).c_str(), O_RDONLY);
        EXPECT_EQ(binary_test(fd), c.binary);
        close(fd);
    }
    // A pipe is reported as not binary even when its first seven bytes are control bytes.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    ASSERT_EQ(write(pipe_fds[1], "\x01\x01\x01\x01\x01\x01\x01", 7), 7);
    EXPECT_EQ(binary_test(pipe_fds[0]), 0) << "a pipe is never tested";
}

// Only $HOME is searched, so a file in the working directory is not found, and an empty HOME finds
// nothing.
TEST_F(FileNamesTest, HomeFilesAreLookedUpInHomeOnly) {
    TempDir home, here;
    home.write(".jorprc", "x");
    here.write("only-here", "x");
    ASSERT_EQ(chdir(here.path().c_str()), 0);
    setenv("HOME", home.path().c_str(), 1);
    std::string path;
    ASSERT_TRUE(find_home_file(".jorprc", &path));
    EXPECT_EQ(path, home.path() + "/.jorprc");
    EXPECT_FALSE(find_home_file("only-here", &path));
    setenv("HOME", "", 1);
    EXPECT_FALSE(find_home_file(".jorprc", &path));
    ASSERT_EQ(chdir(cwd), 0);
}
