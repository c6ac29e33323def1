// Secure mode (JORPSECURE set) on a real terminal, under strace: every
// command and option that reaches outside jorp (shell, editor, pipe,
// examine, log files and the save command, key files, the input
// preprocessor, file-name completion and wildcards, tags at run time) is
// refused with its message, and no program besides jorp is ever started,
// nor the key file opened. The same run without secure mode shows that the
// trace sees a program started.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 24;
const char* const STRACE = "/usr/bin/strace";

class SecureModeTest : public testing::Test {
  protected:
    TempDir dir;
    std::string trace = dir.path() + "/trace";
    std::string file = dir.write("file.txt", "first line\nsecond line\n");
    std::string key_file = dir.write("keys", "not read\n");
    std::string user_keys = dir.write("user-keys", "not read\n");
    // Any program that jorp might start leaves a file named after its role.
    std::string outside = dir.write("outside", "#!/bin/sh\ntouch \"$0-ran-$1\"\ncat \"$2\"\n");
    // A name that completion and a wildcard would find for "tag".
    std::string tags_file = dir.write("tagsfile1", "");

    void SetUp() override { ASSERT_EQ(chmod(outside.c_str(), 0755), 0); }

    // jorp under strace, with every outside program named by a variable.
    PtyRun traced(const std::vector<std::string>& jorp_args, bool secure) const {
        PtyRun run;
        run.program = STRACE;
        run.args = {"-f", "-qq", "-o", trace, "-e", "trace=execve,openat", JORP_BINARY};
        run.args.insert(run.args.end(), jorp_args.begin(), jorp_args.end());
        run.env = {"JORPOPEN=|" + outside + " open %s", "VISUAL=" + outside + " editor",
                   "SHELL=" + outside, "JORPGLOBALTAGS=" + outside + " global"};
        // The user's key file is named too: secure mode reads none.
        if (secure) run.env.insert(run.env.end(), {"JORPSECURE=1", "JORPKEY=" + user_keys});
        run.rows = ROWS;
        run.cwd = dir.path();
        return run;
    }

    // The programs the trace saw started.
    std::vector<std::string> programs_started() const {
        std::vector<std::string> programs;
        std::string text = read_file(trace);
        for (size_t at = 0; (at = text.find("execve(\"", at)) != std::string::npos;) {
            at += 8;
            programs.push_back(text.substr(at, text.find('"', at) - at));
        }
        return programs;
    }
    bool opened(const std::string& path) const {
        std::string text = read_file(trace);
        for (size_t at = 0; (at = text.find("openat(", at)) != std::string::npos; at++) {
            std::string line = text.substr(at, text.find('\n', at) - at);
            if (line.find('"' + path + '"') != std::string::npos) return true;
        }
        return false;
    }
    bool ran(const std::string& role) const {
        struct stat st;
        return stat((outside + "-ran-" + role).c_str(), &st) == 0;
    }
};

struct Route {
    const char* what;
    const char* keys;
    const char* message; // the bottom row that answers
};

// Each route, typed in turn at the prompt; the message waits for RETURN.
const Route ROUTES[] = {
    {"shell", "!", "Command not available  (press RETURN)"},
    {"editor", "v", "Command not available  (press RETURN)"},
    {"pipe", "|", "Command not available  (press RETURN)"},
    {"examine", "E", "Command not available  (press RETURN)"},
    {"examine", ":e", "Command not available  (press RETURN)"},
    {"examine", "\x18\x16", "Command not available  (press RETURN)"},
    {"save", "slog\r", "log file support is not available  (press RETURN)"},
    {"log file", "-olog\r", "log file support is not available  (press RETURN)"},
    {"log file", "-Olog\r", "log file support is not available  (press RETURN)"},
    {"log file", "_o", "log file support is not available  (press RETURN)"},
    {"tag", "-tmain\r", "tags support is not available  (press RETURN)"},
    {"tag", ":tmain\r", "tags support is not available  (press RETURN)"},
    // A name pattern is neither completed nor expanded.
    {"wildcard", "-Ttag\t*\r_T", "Tags file \"tag*\"  (press RETURN)"},
};

TEST_F(SecureModeTest, EveryRouteOutsideIsRefusedAndNothingStarts) {
    PtyScreen jorp(traced({"-k", key_file, file}, true));
    pid_t pager = jorp.find_process("jorp");
    ASSERT_NE(pager, 0) << jorp.dump();
    // The key file is refused at start-up; the message waits for a key.
    std::string refused = "Cannot use jorpkey file \"" + key_file + "\"";
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == refused; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle(5000, pager)) << jorp.dump();
    jorp.send("\r");
    // The preprocessor never ran: the file is shown as it is.
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.contains("first line"); })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle(5000, pager)) << jorp.dump();
    for (const Route& r : ROUTES) {
        SCOPED_TRACE(r.what + std::string(": ") + testing::PrintToString(std::string(r.keys)));
        jorp.send(r.keys);
        ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(ROWS - 1) == r.message; })) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle(5000, pager)) << jorp.dump();
        jorp.send("\r");
        ASSERT_TRUE(jorp.wait_idle(5000, pager)) << jorp.dump();
    }
    jorp.send("q");
    ASSERT_EQ(jorp.wait_exit(), 0);
    EXPECT_EQ(programs_started(), std::vector<std::string>{JORP_BINARY});
    EXPECT_FALSE(opened(key_file));
    EXPECT_FALSE(opened(user_keys));
    EXPECT_TRUE(opened(file)); // the trace sees what jorp opens
    for (const char* role : {"open", "editor", "global", "-c"})
        EXPECT_FALSE(ran(role)) << role;
    struct stat st;
    EXPECT_NE(stat((dir.path() + "/log").c_str(), &st), 0);
}

// Piped input with -o and -O at start-up: no log file is written.
TEST_F(SecureModeTest, LogFileAtStartUpIsRefused) {
    for (const char* option : {"-o", "-O"}) {
        SCOPED_TRACE(option);
        std::string log = dir.path() + "/log" + option;
        PtyRun run = traced({option, log}, true);
        run.stdin_command = "seq 1 100";
        PtyScreen jorp(run);
        pid_t pager = jorp.find_process("jorp");
        ASSERT_NE(pager, 0) << jorp.dump();
        ASSERT_TRUE(jorp.wait_for([&] {
            return jorp.row(0) == "log file support is not available";
        })) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle(5000, pager)) << jorp.dump();
        jorp.send("\r");
        ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "1"; })) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle(5000, pager)) << jorp.dump();
        jorp.send("Gq");
        ASSERT_EQ(jorp.wait_exit(), 0);
        struct stat st;
        EXPECT_NE(stat(log.c_str(), &st), 0);
        EXPECT_EQ(programs_started(), std::vector<std::string>{JORP_BINARY});
    }
}

// Without secure mode the same set-up starts the preprocessor, and the
// trace shows it: the checks above can see a program started.
TEST_F(SecureModeTest, WithoutSecureModeTheTraceSeesTheProgram) {
    PtyScreen jorp(traced({file}, false));
    pid_t pager = jorp.find_process("jorp");
    ASSERT_NE(pager, 0) << jorp.dump();
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "first line"; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle(5000, pager)) << jorp.dump();
    jorp.send("-Ttag\t");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(ROWS - 1) == "tags file: tagsfile1"; }))
        << jorp.dump();
    jorp.send("\x07q");
    ASSERT_EQ(jorp.wait_exit(), 0);
    EXPECT_TRUE(ran("open"));
    std::vector<std::string> programs = programs_started();
    ASSERT_GE(programs.size(), 2u);
    EXPECT_EQ(programs[0], JORP_BINARY);
}

} // namespace
