// Inputs that cannot be shown, given to the real binary with its output
// redirected: each gets its message on the error stream, the others are
// still copied, and the status is 1, as cat gives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "support/run_jorp.h"

namespace {

// A regular file that open() refuses even to this user. chmod 000 does it
// unless jorp runs as root; then a write-only /proc file may serve.
std::string unreadable_file(const TempDir& dir) {
    std::string path = dir.write("unreadable", "secret\n");
    chmod(path.c_str(), 0);
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return path;
    close(fd);
    const char* proc_file = "/proc/sys/vm/compact_memory";
    struct stat st;
    if (stat(proc_file, &st) != 0 || !S_ISREG(st.st_mode)) return "";
    fd = open(proc_file, O_RDONLY);
    if (fd < 0) return proc_file;
    close(fd);
    return "";
}

JorpResult run_with(std::vector<std::string> args, std::vector<std::string> env = {}) {
    JorpRun run;
    run.args = std::move(args);
    run.env = std::move(env);
    return run_jorp(run);
}

} // namespace

TEST(BadInputTest, EachUnshowableInputIsReportedAndTheRestCopied) {
    TempDir dir;
    std::string first = dir.write("first", "first file\n");
    std::string last = dir.write("last", "last file\n");
    std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string missing = dir.path() + "/missing";
    JorpResult r = run_with({first, dir.path(), fifo, missing, last});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "first file\nlast file\n");
    EXPECT_EQ(r.err, dir.path() + " is a directory\n" + fifo +
                         " is not a regular file (use -f to see it)\n" + missing +
                         ": No such file or directory\n");
}

TEST(BadInputTest, AnUnreadableFileIsReported) {
    TempDir dir;
    std::string unreadable = unreadable_file(dir);
    if (unreadable.empty()) GTEST_SKIP() << "no file here that this user cannot read";
    std::string last = dir.write("last", "last file\n");
    JorpResult r = run_with({unreadable, last});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "last file\n");
    EXPECT_EQ(r.err, unreadable + ": Permission denied\n");
}

TEST(BadInputTest, NothingThatOpensEndsWithStatusOne) {
    TempDir dir;
    JorpResult r = run_with({dir.path(), dir.path() + "/missing"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, dir.path() + " is a directory\n" + dir.path() +
                         "/missing: No such file or directory\n");
}

// A name with a newline cannot be quoted for the shell: it still opens,
// and the preprocessor is not run for it.
TEST(BadInputTest, ANameWithANewlineOpensWithoutThePreprocessor) {
    TempDir dir;
    std::string odd = dir.write("two\nlines", "odd name\n");
    std::string ran = dir.path() + "/ran";
    JorpResult r = run_with({odd}, {"JORPOPEN=|touch " + ran + "; cat %s"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "odd name\n");
    EXPECT_EQ(r.err, "");
    struct stat st;
    EXPECT_NE(stat(ran.c_str(), &st), 0) << "a command line was built from the name";
}
