// The input preprocessor with real commands: name mode and pipe mode,
// JORPCLOSE, standard input, and the names that must never reach a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/process.h"
#include "commands/open_file.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "input/file_names.h"
#include "input/preprocessor.h"
#include "settings/option_table.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "terminal/keyboard.h"

namespace {

// SetUp writes this text and gzips it, so each test that decompresses must get these exact bytes
// back.
const std::string TEXT = "compressed text\nsecond line\n";

// Before each test, SetUp gzips a fresh file and sets JORPCLOSE to append both of its %s arguments
// to close_log. The tests then read close_log to see whether the close command ran and what it was
// given.
class PreprocessorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"JORPOPEN", "JORPCLOSE", "JORPMETACHARS", "JORPMETAESCAPE"})
            unsetenv(name);
        reset_modules();
        opt_use_jorpopen = 1;
        gz = dir.write("text", TEXT);
        // gzip replaces "text" with "text.gz", which is why the suffix is added to gz afterwards.
        // The -n flag leaves out the stored name and time.
        EXPECT_EQ(system(("gzip -n '" + gz + "'").c_str()), 0);
        gz += ".gz";
        close_log = dir.path() + "/closed";
        // Per the tests below, the first %s gets the opened name and the second gets the
        // replacement file in name mode, or "-" in pipe mode.
        setenv("JORPCLOSE", ("echo %s %s >> " + close_log).c_str(), 1);
    }
    void TearDown() override { open_entry(nullptr); }

    bool exists(const std::string& name) {
        struct stat st;
        return stat((dir.path() + "/" + name).c_str(), &st) == 0;
    }

    TempDir dir;
    std::string gz;
    std::string close_log;
};

std::string stored_form(const std::string& name) {
    std::string q;
    return quote_for_shell(name.c_str(), &q) ? q : name;
}

std::string rest_of_input() {
    std::string bytes;
    for (int c; (c = in_forw_get()) != END_OF_INPUT;)
        bytes += static_cast<char>(c);
    return bytes;
}

} // namespace

// Only %s is replaced, with the names in order, and a %s beyond the given names becomes empty. %%
// gives %, and other % sequences or a trailing % are copied as written.
TEST(PreprocessorCommandTest, FormatsAreExpandedWithoutPrintf) {
    const char* name = "my\\ file";
    struct Case {
        const char* format;
        const char* command;
    } cases[] = {
        {"zcat %s", "zcat my\\ file"},
        {"a %% b %s", "a % b my\\ file"},
        {"%d %x %n %", "%d %x %n %"},
        {"%s and %s", "my\\ file and "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preproc_command(c.format, &name, 1), c.command) << c.format;
    const char* two[] = {"first", "second"};
    EXPECT_EQ(preproc_command("rm %s; echo %s", two, 2), "rm first; echo second");
}

// In name mode, the command prints the path of a file it has written, and that file is read
// instead; IN_PIPE stays clear. Closing then passes both the original and the replacement name to
// JORPCLOSE.
TEST_F(PreprocessorTest, NameModeReadsTheReplacementFileAndCloseGetsBothNames) {
    std::string out = dir.path() + "/plain";
    setenv("JORPOPEN", ("gzip -dc %s > " + out + "; echo " + out).c_str(), 1);
    ASSERT_EQ(open_by_name(stored_form(gz).c_str()), 0);
    EXPECT_EQ(rest_of_input(), TEXT);
    EXPECT_EQ(in_flags() & IN_PIPE, 0);
    close_current();
    EXPECT_EQ(read_file(close_log), gz + " " + out + "\n");
}

// A leading | selects pipe mode, where the command's output is the input. IN_PIPE is set, and
// JORPCLOSE gets "-" in place of a replacement.
TEST_F(PreprocessorTest, PipeModeDeliversTheCommandsOutput) {
    setenv("JORPOPEN", "|gzip -dc %s", 1);
    ASSERT_EQ(open_by_name(stored_form(gz).c_str()), 0);
    EXPECT_NE(in_flags() & IN_PIPE, 0);
    EXPECT_EQ(rest_of_input(), TEXT) << "the first byte is pushed back";
    close_current();
    EXPECT_EQ(read_file(close_log), gz + " -\n");
}

// In both modes, a command that fails or prints nothing leaves the plain file to be read directly,
// and JORPCLOSE never runs.
TEST_F(PreprocessorTest, AFailingOrSilentPreprocessorLeavesTheFileToBeReadDirectly) {
    std::string plain = dir.write("plain", "as it is\n");
    for (const char* command : {"|exit 1", "|true %s", "true %s", "exit 3"}) {
        SCOPED_TRACE(command);
        setenv("JORPOPEN", command, 1);
        ASSERT_EQ(open_by_name(stored_form(plain).c_str()), 0);
        EXPECT_EQ(rest_of_input(), "as it is\n");
        close_current();
    }
    EXPECT_FALSE(exists("closed")) << "nothing to clean up after";
}

// When the named replacement cannot be opened, open_by_name returns 1 and the entry leaves the
// list. JORPCLOSE still runs with both names.
TEST_F(PreprocessorTest, AReplacementThatCannotBeOpenedIsCleanedUpAndRemoved) {
    setenv("JORPOPEN", ("echo " + dir.path() + "/gone").c_str(), 1);
    EXPECT_EQ(open_by_name(stored_form(gz).c_str()), 1);
    EXPECT_EQ(filelist_count(), 0);
    EXPECT_EQ(read_file(close_log), gz + " " + dir.path() + "/gone\n");
}

// For "-" read from a pipe, a plain "|" command is not used: preproc_open returns false and the
// command never runs, as the missing "ran" file shows. Only the "|-" form runs the command, which
// reads jorp's standard input.
TEST_F(PreprocessorTest, StandardInputIsPreprocessedOnlyWithTheDashForm) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string compressed = read_file(gz);
    ASSERT_EQ(write(fds[1], compressed.data(), compressed.size()), (ssize_t)compressed.size());
    close(fds[1]);
    std_input_fd = fds[0];
    setenv("JORPOPEN", ("|touch " + dir.path() + "/ran; gzip -dc %s").c_str(), 1);
    std::string replacement;
    int fd = -1;
    FILE* pipe = nullptr;
    EXPECT_FALSE(preproc_open("-", &fd, &pipe, &replacement));
    EXPECT_FALSE(exists("ran"));
    setenv("JORPOPEN", "|-gzip -dc %s", 1);
    ASSERT_EQ(open_by_name("-"), 0);
    EXPECT_EQ(rest_of_input(), TEXT) << "the command read jorp's standard input";
}

// The name containing a newline cannot be quoted and is opened as stored, without the command.
// Turning off opt_use_jorpopen, or turning on secure_mode, also skips the command, so neither
// "ran" nor "closed" appears.
TEST_F(PreprocessorTest, NoCommandRunsForNamesThatCannotBeQuotedOrWhenSwitchedOff) {
    std::string raw = dir.write("new\nline", "raw bytes\n");
    setenv("JORPOPEN", ("|touch " + dir.path() + "/ran; cat %s").c_str(), 1);
    ASSERT_EQ(open_by_name(raw.c_str()), 0) << "a name stored as it is still opens";
    EXPECT_EQ(rest_of_input(), "raw bytes\n");
    close_current();
    std::string plain = dir.write("plain", "plain\n");
    opt_use_jorpopen = 0;
    ASSERT_EQ(open_by_name(stored_form(plain).c_str()), 0);
    close_current();
    opt_use_jorpopen = 1;
    secure_mode = 1;
    ASSERT_EQ(open_by_name(stored_form(plain).c_str()), 0);
    EXPECT_EQ(rest_of_input(), "plain\n");
    close_current();
    EXPECT_FALSE(exists("ran"));
    EXPECT_FALSE(exists("closed"));
}
