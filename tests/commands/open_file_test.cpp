// Switching files: failed opens and recovery, the binary-file question, the
// help entry, the examine list, closing the file left, and the log file.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/process.h"
#include "commands/open_file.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "input/file_names.h"
#include "input/log_file.h"
#include "settings/option_table.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "text/charset.h"

namespace {

using Names = std::vector<std::string>;

// Names enter the list in the form the list stores them: the shell-quoted form when
// quote_for_shell succeeds, otherwise the name unchanged. Expected values are built the same way,
// so they compare with what listed_names returns.
std::string stored_form(const std::string& name) {
    std::string q;
    return quote_for_shell(name.c_str(), &q) ? q : name;
}

// Walks from the first entry (filelist_next of nullptr) to the end and returns the stored names in
// list order.
Names listed_names() {
    Names names;
    for (FileEntry* e = filelist_next(nullptr); e; e = filelist_next(e))
        names.push_back(filelist_name(e));
    return names;
}

// The count includes the descriptor opendir holds while reading, so only the difference between
// two counts taken the same way means anything.
int open_descriptor_count() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    while (readdir(fds) != nullptr)
        count++;
    closedir(fds);
    return count;
}

// Keys typed by the user: descriptor 0 is a pipe holding them for the
// life of the object.
class KeysOnStdin {
  public:
    // The whole key string is written, and the write end closed, before anything reads. So it must
    // fit in the pipe's buffer, and the reader sees end of input after the last key; the original
    // descriptor 0 waits in saved_.
    explicit KeysOnStdin(const std::string& keys) {
        saved_ = dup(0);
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        EXPECT_EQ(write(fds[1], keys.data(), keys.size()), (ssize_t)keys.size());
        close(fds[1]);
        dup2(fds[0], 0);
        close(fds[0]);
    }
    // Puts the saved descriptor back on 0, so later tests read from the real standard input again.
    ~KeysOnStdin() {
        dup2(saved_, 0);
        close(saved_);
    }

  private:
    int saved_;
};

class OpenFileTest : public ::testing::Test {
  protected:
    // Clears the JORP* variables a test may set, so no open or close command and no metacharacter
    // setting carries over into the next test.
    void SetUp() override {
        for (const char* name : {"JORPOPEN", "JORPCLOSE", "JORPMETACHARS", "JORPMETAESCAPE"})
            unsetenv(name);
        reset_modules();
        opt_force = 0;
        opt_use_jorpopen = 1;
        cs_init();
        cs_select_named("ascii", 0);
    }
    void TearDown() override { open_entry(nullptr); }

    // Adds the file (written into the test's directory) to the end of the
    // list and returns its stored name.
    std::string add(const std::string& name, const std::string& bytes) {
        std::string stored = stored_form(dir.write(name, bytes));
        // filelist_prev of nullptr gives the last entry, so inserting after it appends; inserting
        // after nullptr itself puts an entry first.
        FileEntry* last = filelist_prev(nullptr);
        filelist_insert(stored.c_str(), last);
        return stored;
    }
    std::string path(const std::string& name) { return dir.path() + "/" + name; }

    TempDir dir;
};

} // namespace

// The list is a, missing, c. The failed open of missing is reported, its entry is dropped and c is
// opened, with prev_entry naming a, the file actually left.
TEST_F(OpenFileTest, AFailedOpenIsReportedRemovedAndTheWalkGoesOn) {
    std::string a = add("a", "alpha\n");
    std::string missing = stored_form(path("missing"));
    filelist_insert(missing.c_str(), filelist_prev(nullptr));
    std::string c = add("c", "gamma\n");
    ASSERT_EQ(open_first_file(), 0);
    testing::internal::CaptureStderr();
    ASSERT_EQ(open_next_file(1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path("missing") + ": No such file or directory\n");
    EXPECT_EQ(listed_names(), (Names{a, c}));
    EXPECT_STREQ(filelist_name(cur_entry), c.c_str());
    EXPECT_STREQ(filelist_name(prev_entry), a.c_str());

    // A name that cannot be opened returns 1, keeps c current and leaves nothing behind in the
    // list.
    testing::internal::CaptureStderr();
    EXPECT_EQ(open_by_name(stored_form(path("gone")).c_str()), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(filelist_name(cur_entry), c.c_str()) << "back on the file it came from";
    EXPECT_EQ(listed_names(), (Names{a, c}));
}

TEST_F(OpenFileTest, WhenNothingOpensAnyMoreJorpEnds) {
    add("only", "text\n");
    ASSERT_EQ(open_first_file(), 0);
    ASSERT_EQ(unlink(path("only").c_str()), 0);
    // With the only file gone nothing can be opened, so the process exits with code 1; EXPECT_EXIT
    // runs it in a child process, so the test binary goes on.
    EXPECT_EXIT(reopen_current(), testing::ExitedWithCode(1), "only: No such file or directory");
}

TEST_F(OpenFileTest, ABinaryFileIsOpenedOnlyWhenTheUserSaysSoAndAskedOnce) {
    // Set so the binary question is asked; the keys answer n to the first question and y to the
    // second.
    stdout_is_terminal = 1;
    std::string a = add("a", "text\n");
    std::string binary_bytes = std::string(20, '\x01') + "text";
    std::string b = add("b", binary_bytes);
    KeysOnStdin keys("ny");
    testing::internal::CaptureStdout();
    ASSERT_EQ(open_first_file(), 0);
    EXPECT_EQ(open_next_file(1), 1) << "answered n";
    EXPECT_EQ(listed_names(), (Names{a}));
    EXPECT_STREQ(filelist_name(cur_entry), a.c_str());
    // Answering n removed b from the list, so it is added again before it is opened by name.
    b = add("b", binary_bytes);
    ASSERT_EQ(open_by_name(b.c_str()), 0) << "answered y";
    // Going back to the first file and opening b again must not ask, because b was already
    // answered y; the checks below find exactly two questions.
    ASSERT_EQ(open_entry(filelist_next(nullptr)), 0);
    ASSERT_EQ(open_by_name(b.c_str()), 0) << "second visit";
    out_send();
    std::string screen = testing::internal::GetCapturedStdout();
    std::string question = "\"" + path("b") + "\" may be a binary file.  See it anyway? ";
    size_t first = screen.find(question);
    ASSERT_NE(first, std::string::npos) << screen;
    size_t second = screen.find(question, first + 1);
    ASSERT_NE(second, std::string::npos) << screen;
    EXPECT_EQ(screen.find(question, second + 1), std::string::npos)
        << "the second visit asked again";
}

// The terminal flag is not set here, so the binary file opens without a question and nothing
// reaches stderr.
TEST_F(OpenFileTest, NoBinaryQuestionWhenCopyingToANonTerminal) {
    std::string b = add("b", std::string(20, '\x01'));
    testing::internal::CaptureStderr();
    ASSERT_EQ(open_first_file(), 0);
    out_flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(OpenFileTest, TheHelpEntryGoesWhenLeftUnlessSomeoneHoldsIt) {
    // The help entry goes first; opening it sets IN_HELP, and leaving it drops the entry.
    filelist_insert(HELP_FILE_NAME, nullptr);
    std::string a = add("a", "alpha\n");
    ASSERT_EQ(open_first_file(), 0);
    EXPECT_NE(in_flags() & IN_HELP, 0);
    ASSERT_EQ(open_next_file(1), 0);
    EXPECT_EQ(listed_names(), (Names{a}));

    FileEntry* help = filelist_insert(HELP_FILE_NAME, cur_entry);
    ASSERT_EQ(open_entry(help), 0);
    filelist_hold(help, 1);
    ASSERT_EQ(open_entry(filelist_next(nullptr)), 0);
    EXPECT_EQ(listed_names(), (Names{a, HELP_FILE_NAME}));
}

TEST_F(OpenFileTest, ExamineWithAMissingNameAddsTheOthersAndShowsTheFirst) {
    std::string x = add("x", "x\n");
    dir.write("a", "a\n");
    dir.write("c", "c\n");
    ASSERT_EQ(open_first_file(), 0);
    std::string list =
        stored_form(path("a")) + " " + stored_form(path("b")) + " " + stored_form(path("c"));
    testing::internal::CaptureStderr();
    // Of a, b and c only b is missing: it is reported, a and c are appended after x, and a becomes
    // current with x as the file left.
    EXPECT_EQ(open_name_list(list.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), path("b") + ": No such file or directory\n");
    EXPECT_EQ(listed_names(), (Names{x, stored_form(path("a")), stored_form(path("c"))}));
    EXPECT_EQ(filelist_name(cur_entry), stored_form(path("a")));
    EXPECT_STREQ(filelist_name(prev_entry), x.c_str()) << "# names the file where :e was typed";

    testing::internal::CaptureStderr();
    // A pattern that matches nothing returns 1, and the error names it with its star; the entry
    // made for it is removed again.
    EXPECT_EQ(open_name_list((stored_form(path("nothing")) + "*").c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path("nothing*") + ": No such file or directory\n");
    EXPECT_EQ(filelist_count(), 3) << "the unmatched pattern came and went";
}

TEST_F(OpenFileTest, GoingToTheFirstFileClosesTheFileLeft) {
    std::string closed = path("closed");
    // JORPOPEN pipes each file through cat and JORPCLOSE appends the closed name to the file
    // closed, so every run of the close command is recorded.
    setenv("JORPOPEN", "|cat %s", 1);
    setenv("JORPCLOSE", ("echo %s >> " + closed).c_str(), 1);
    std::string a = add("a", "alpha\n");
    std::string b = add("b", "beta\n");
    ASSERT_EQ(open_first_file(), 0);
    int descriptors = open_descriptor_count();
    std::string expected;
    // Each visit leaves a for b, then b for a, so closed gains a then b. An unchanged descriptor
    // count after each round shows that the pipe of the file left was closed.
    for (int visit = 0; visit < 5; visit++) {
        ASSERT_EQ(open_next_file(1), 0);
        ASSERT_EQ(open_first_file(), 0);
        EXPECT_EQ(open_descriptor_count(), descriptors) << "visit " << visit;
        expected += path("a") + "\n" + path("b") + "\n";
    }
    EXPECT_EQ(read_file(closed), expected);
    EXPECT_EQ(in_forw_get(), 'a') << "the file is read from its start again";
}

TEST_F(OpenFileTest, NoLogFileForARegularFile) {
    add("a", "alpha\n");
    ASSERT_EQ(open_first_file(), 0);
    // With a regular file current, logfile_open does nothing: log_fd stays -1 and no log file
    // appears.
    logfile_open(stored_form(path("log")).c_str());
    EXPECT_EQ(log_fd, -1);
    struct stat st;
    EXPECT_NE(stat(path("log").c_str(), &st), 0);
}

TEST_F(OpenFileTest, ANewLogFileIsCreatedWithoutAQuestion) {
    // umask 0 lets the check see the mode logfile_open asks for, 0644; the space in the name goes
    // through the quoted stored form.
    umask(0);
    testing::internal::CaptureStderr();
    logfile_open(stored_form(path("my log")).c_str());
    out_flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_GE(log_fd, 0);
    EXPECT_EQ(log_write("piped\n", 6), 0);
    struct stat st;
    ASSERT_EQ(stat(path("my log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(read_file(path("my log")), "piped\n");
}

TEST_F(OpenFileTest, AnExistingLogFileIsAskedAboutUntilTheAnswerIsKnown) {
    std::string log = dir.write("log", "old\n");
    // x is not an answer, so the question comes again in its longer form; A then appends, keeping
    // old.
    KeysOnStdin keys("xA");
    testing::internal::CaptureStderr();
    logfile_open(stored_form(log).c_str());
    out_flush();
    std::string asked = testing::internal::GetCapturedStderr();
    EXPECT_NE(asked.find("Warning: \"" + log + "\" exists; Overwrite, Append or Don't log? "),
              std::string::npos);
    EXPECT_NE(asked.find("Overwrite, Append, or Don't log? (Type \"O\", \"A\", \"D\" or \"q\") "),
              std::string::npos);
    ASSERT_EQ(log_write("new\n", 4), 0);
    EXPECT_EQ(read_file(log), "old\nnew\n");
}

TEST_F(OpenFileTest, AnUnreadableLogFileIsAskedAboutAndForceOverwritesWithoutAsking) {
    std::string log = dir.write("log", "keep\n");
    // Mode 0 makes the file unreadable. Answering d leaves log_fd at -1 and the contents
    // untouched; with log_force_overwrite set, the file is truncated without a question.
    ASSERT_EQ(chmod(log.c_str(), 0), 0);
    KeysOnStdin keys("d");
    testing::internal::CaptureStderr();
    logfile_open(stored_form(log).c_str());
    out_flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: \"" + log + "\" exists; Overwrite, Append or Don't log? \n");
    EXPECT_EQ(log_fd, -1);
    ASSERT_EQ(chmod(log.c_str(), 0644), 0);
    EXPECT_EQ(read_file(log), "keep\n");
    log_force_overwrite = 1;
    testing::internal::CaptureStderr();
    logfile_open(stored_form(log).c_str());
    out_flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_GE(log_fd, 0);
    EXPECT_EQ(read_file(log), "");
}

TEST_F(OpenFileTest, QuitAtTheLogQuestionEndsJorp) {
    std::string log = dir.write("log", "old\n");
    KeysOnStdin keys("q");
    EXPECT_EXIT(logfile_open(stored_form(log).c_str()), testing::ExitedWithCode(0), "");
}

TEST_F(OpenFileTest, AFailedLogWriteWarnsOnceAndEndsLogging) {
    // Every write to /dev/full fails. The first log_write warns, closes the log and clears
    // log_name; the second fails with no second warning.
    log_name = "/dev/full";
    log_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(log_fd, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(log_write("abc", 3), 1);
    EXPECT_EQ(log_write("def", 3), 1);
    out_flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: log file is incomplete\n");
    EXPECT_EQ(log_fd, -1);
    EXPECT_EQ(log_name, "");
}
