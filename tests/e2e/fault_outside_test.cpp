// Faults of the world around jorp: the log file and the history file on a
// full file system, standard output closed or a pipe nobody reads, and
// the terminal hung up. Each row: jorp goes on or ends with its designed
// status, says what went wrong where a person should know, loses nothing
// that was good, leaves no process or file behind, and gives the terminal
// back.
#include <dirent.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 24;

// Names in dir, "." and ".." aside.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
}

// A file system with room for `room` bytes more: a small tmpfs mounted for
// the test, given its files by `prepare` and filled up to that, or, where
// mounting is refused (not root), a directory that cannot be written at
// all.
class FullFs {
  public:
    FullFs(const TempDir& dir, long room,
           const std::function<void(const std::string&)>& prepare = nullptr)
        : path_(dir.path() + "/fs") {
        mkdir(path_.c_str(), 0755);
        mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_) {
            chmod(path_.c_str(), 0555);
            return;
        }
        if (prepare) prepare(path_);
        std::string filler(64 << 10, 'f');
        std::ofstream(path_ + "/filler") << filler;
        struct stat st;
        if (stat((path_ + "/filler").c_str(), &st) == 0 && room > 0)
            truncate((path_ + "/filler").c_str(), st.st_size - room);
    }
    ~FullFs() {
        if (mounted_) umount(path_.c_str());
    }
    FullFs(const FullFs&) = delete;
    FullFs& operator=(const FullFs&) = delete;
    const std::string& path() const { return path_; }
    bool mounted() const { return mounted_; }

  private:
    std::string path_;
    bool mounted_ = false;
};

void quits(PtyScreen& jorp) {
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
    EXPECT_TRUE(terminal_given_back(jorp));
}

// Gone, or a zombie that nothing waits for any more.
bool process_gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pid_field, comm, state;
    return !(stat >> pid_field >> comm >> state) || state == "Z";
}

const char LOG_INCOMPLETE[] = "Warning: log file is incomplete  (press RETURN)";

} // namespace

// The log file of a pipe fills the file system up, early or half way: the
// warning comes once, the pipe is shown to its end all the same, and what
// went into the log is the pipe's start, byte for byte.
TEST(FaultOutsideTest, ALogFileOnAFullFileSystem) {
    for (long room : {0L, 16L << 10}) {
        SCOPED_TRACE(room);
        TempDir dir;
        FullFs fs(dir, room);
        std::string log = fs.mounted() ? fs.path() + "/log" : "/dev/full";
        std::string text = dir.write("text", [] {
            std::string t;
            for (int i = 1; i <= 100000; i++)
                t += std::to_string(i) + "\n";
            return t;
        }());
        // -O: /dev/full exists, and is overwritten without a question.
        PtyRun run = pty_run_in("", ROWS, {fs.mounted() ? "-o" : "-O", log});
        run.stdin_command = "exec cat " + text;
        PtyScreen jorp(run);
        // No room at all: the first screen's bytes find none. Some room:
        // the read to the end fills it.
        if (room > 0) jorp.send("G");
        ASSERT_TRUE(jorp.wait_for_text(LOG_INCOMPLETE)) << jorp.dump();
        jorp.send(room > 0 ? "\r" : "\rG");
        EXPECT_TRUE(jorp.wait_for([&] {
            return jorp.row(ROWS - 2) == "100000" && jorp.row(ROWS - 1) == "(END)";
        })) << jorp.dump();
        EXPECT_FALSE(jorp.contains("Warning")) << jorp.dump();
        quits(jorp);
        if (fs.mounted()) {
            std::string logged = read_file(log);
            EXPECT_LE(logged.size(), static_cast<size_t>(room));
            EXPECT_EQ(logged, read_file(text).substr(0, logged.size()));
        }
    }
}

// The history cannot be saved: the good history file stays as it was,
// whole, and no half-written file is left beside it; jorp ends as usual.
TEST(FaultOutsideTest, AHistoryFileOnAFullFileSystem) {
    TempDir dir;
    const std::string good = ".jorp-history-file:\n.search\n\"kept pattern\n.shell\n";
    FullFs fs(dir, 0, [&](const std::string& path) { std::ofstream(path + "/history") << good; });
    // Root writes into any directory: only a full file system refuses it.
    if (!fs.mounted() && getuid() == 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    std::string history = fs.path() + "/history";
    PtyRun run =
        pty_run_in("", ROWS, {dir.write("f", "alpha\nbeta\ngamma\n")}, {"JORPHISTFILE=" + history});
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_for_text("gamma")) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("/beta\r"); // a new entry for the history
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "beta"; })) << jorp.dump();
    quits(jorp);
    if (fs.mounted()) {
        EXPECT_EQ(read_file(history), good);
        EXPECT_EQ(names_in(fs.path()).size(), 2u) << "a file was left beside the history";
    }
}

// Standard output closed, or a pipe whose reader is gone: jorp copies its
// file there (it is no terminal), as designed, and touches the terminal
// not at all. A closed descriptor is made /dev/null: the copy succeeds.
// A pipe nobody reads ends jorp as it ends any program of a pipeline.
TEST(FaultOutsideTest, StandardOutputClosedOrAPipeNobodyReads) {
    TempDir dir;
    std::string file = dir.write("f", "some text\n");
    std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string redirection;
        int status;
    } cases[] = {
        {"closed", ">&-", 0},
        // Opened for reading and writing, then the reading end closed:
        // the pipe is left with a writer only.
        {"a pipe nobody reads", "3<>" + fifo + " 4>" + fifo + " 3<&- >&4 4>&-", 128 + SIGPIPE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtyRun run;
        run.rows = ROWS;
        run.program = "/bin/sh";
        run.args = {"-c",
                    std::string("exec '") + JORP_BINARY + "' '" + file + "' " + c.redirection};
        PtyScreen jorp(run);
        EXPECT_EQ(jorp.wait_exit(), c.status);
        for (int r = 0; r < ROWS; r++)
            EXPECT_EQ(jorp.row(r), "") << jorp.dump();
        EXPECT_TRUE(terminal_given_back(jorp, false));
    }
}

// The terminal goes away (its window closed): jorp ends with the status
// of a hangup, whether SIGHUP reaches it or is ignored, while it waits for
// a key and while a shell command runs; the command ends with it, and the
// preprocessor's temporary copy is cleaned up.
TEST(FaultOutsideTest, TheTerminalHungUp) {
    TempDir dir;
    std::string file = dir.write("f", "some text\n");
    std::string copy = dir.path() + "/copy";
    const struct {
        const char* what;
        const char* shell_prefix; // how jorp is started
        const char* keys;         // before the hang-up
    } cases[] = {
        {"waiting for a key", "exec", ""},
        {"waiting for a key, SIGHUP ignored", "trap '' HUP; exec", ""},
        {"running a shell command", "exec", "!sleep 600\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PtyRun run;
        run.rows = ROWS;
        run.program = "/bin/sh";
        run.args = {"-c", std::string(c.shell_prefix) + " '" + JORP_BINARY + "' '" + file + "'"};
        run.env = {"JORPOPEN=cp %s " + copy + " && echo " + copy, "JORPCLOSE=true %s; rm %s"};
        PtyScreen jorp(run);
        ASSERT_TRUE(jorp.wait_for_text("some text")) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        ASSERT_EQ(access(copy.c_str(), F_OK), 0);
        pid_t sleeper = 0;
        if (*c.keys) {
            jorp.send(c.keys);
            sleeper = jorp.find_process("sleep");
            ASSERT_NE(sleeper, 0) << jorp.dump();
        }
        jorp.hang_up();
        EXPECT_EQ(jorp.wait_exit(), 128 + SIGHUP);
        EXPECT_NE(access(copy.c_str(), F_OK), 0) << "the temporary copy was left behind";
        if (sleeper != 0) {
            EXPECT_TRUE(jorp.wait_for([&] { return process_gone(sleeper); }))
                << "the shell command outlived the terminal";
        }
    }
}
