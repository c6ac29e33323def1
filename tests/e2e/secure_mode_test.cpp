// Secure mode (JORPSECURE set) on a real terminal, under strace, with every
// variable that names an outside program (SHELL, VISUAL, EDITOR, JORPEDIT,
// JORPOPEN, JORPCLOSE, JORPGLOBALTAGS) pointing at a script that leaves a
// file behind when it runs. Every route outside jorp is tried: the commands
// typed at the prompt, the same commands given as "+" start-up commands, the
// log file options at start-up, a tag at start-up, and key files whose
// bindings push those commands. Each is refused (or, for a tag from a tags
// file, kept inside jorp); the trace shows no program started besides jorp
// and no file opened for writing but the history file. The same runs
// without secure mode show that the trace and the script see what they
// should.
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 24;
const char* const STRACE = "/usr/bin/strace";
const std::string REFUSED = "Command not available  (press RETURN)";
const std::string NO_LOG = "log file support is not available  (press RETURN)";
const std::string NO_LOG_AT_START = "log file support is not available";
const std::string NO_TAGS = "tags support is not available  (press RETURN)";

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class SecureModeTest : public testing::Test {
  protected:
    TempDir dir;
    std::string trace = dir.path() + "/trace";
    std::string history = dir.path() + "/history";
    std::string file = dir.write("file.txt", "first line\nsecond line\n");
    std::string other = dir.write("other.txt", "other file\n");
    // Any program that jorp might start leaves a file named after its role;
    // as the shell it also runs its command, so that what a command starts
    // shows too.
    std::string outside = dir.write("outside", "#!/bin/sh\n"
                                               "if [ \"$1\" = -c ]; then\n"
                                               "  touch \"$0-ran-shell\"; exec /bin/sh -c \"$2\"\n"
                                               "fi\n"
                                               "touch \"$0-ran-$1\"\n"
                                               "cat \"$2\"\n");
    // A name that completion and a wildcard would find for "tag".
    std::string tags_file = dir.write("tagsfile1", "");
    const std::vector<std::string> roles = {"shell", "visual", "editor", "jorpedit",
                                            "open",  "close",  "global"};

    void SetUp() override { ASSERT_EQ(chmod(outside.c_str(), 0755), 0); }

    // jorp under strace, with every outside program named by a variable.
    PtyRun traced(const std::vector<std::string>& jorp_args, bool secure) const {
        PtyRun run;
        run.program = STRACE;
        run.args = {"-f", "-qq", "-o", trace, "-e", "trace=execve,openat", JORP_BINARY};
        run.args.insert(run.args.end(), jorp_args.begin(), jorp_args.end());
        run.env = {"SHELL=" + outside,
                   "VISUAL=" + outside + " visual",
                   "EDITOR=" + outside + " editor",
                   "JORPEDIT=" + outside + " jorpedit %f",
                   "JORPOPEN=|" + outside + " open %s",
                   "JORPCLOSE=" + outside + " close %s %s",
                   "JORPGLOBALTAGS=" + outside + " global",
                   "JORPHISTFILE=" + history};
        if (secure) run.env.push_back("JORPSECURE=1");
        add_asan_option(&run, "detect_leaks=0");
        run.rows = ROWS;
        run.cwd = dir.path();
        return run;
    }

    std::vector<std::string> trace_lines(const std::string& call) const {
        std::vector<std::string> lines;
        std::string text = read_file(trace);
        for (size_t at = 0; (at = text.find(call + "(", at)) != std::string::npos; at++)
            lines.push_back(text.substr(at, text.find('\n', at) - at));
        return lines;
    }
    static std::string quoted_path(const std::string& line) {
        size_t open = line.find('"');
        return line.substr(open + 1, line.find('"', open + 1) - open - 1);
    }
    std::vector<std::string> programs_started() const {
        std::vector<std::string> programs;
        for (const std::string& line : trace_lines("execve"))
            programs.push_back(quoted_path(line));
        return programs;
    }
    bool opened(const std::string& path) const {
        for (const std::string& line : trace_lines("openat"))
            if (quoted_path(line) == path) return true;
        return false;
    }
    // Every file opened to be written: created, truncated or opened for
    // writing, whether the call succeeded or not.
    std::vector<std::string> opened_for_writing() const {
        std::vector<std::string> paths;
        for (const std::string& line : trace_lines("openat"))
            for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND"})
                if (line.find(flag) != std::string::npos) {
                    paths.push_back(quoted_path(line));
                    break;
                }
        return paths;
    }
    std::vector<std::string> roles_that_ran() const {
        std::vector<std::string> ran;
        for (const std::string& role : roles)
            if (exists(outside + "-ran-" + role)) ran.push_back(role);
        return ran;
    }

    // What a secure run must leave: only jorp started, no outside program
    // ran, nothing written but the history file (and its temporary twin,
    // renamed over it), no log file.
    void expect_nothing_outside() const {
        EXPECT_EQ(programs_started(), std::vector<std::string>{JORP_BINARY});
        EXPECT_EQ(roles_that_ran(), std::vector<std::string>{});
        for (const std::string& path : opened_for_writing())
            EXPECT_EQ(path.rfind(history, 0), 0u) << path << " opened for writing";
        EXPECT_FALSE(exists(dir.path() + "/log"));
    }

    std::string compile(const std::string& name, const std::string& source) const {
        return compile_key_file(dir, name, source);
    }
};

// Each route, typed in turn at the prompt, and the message that answers it
// (waiting for RETURN).
struct Route {
    const char* what;
    const char* keys;
    const std::string& message;
};

const Route TYPED[] = {
    {"shell", "!", REFUSED},    {"editor", "v", REFUSED},        {"pipe", "|", REFUSED},
    {"examine", "E", REFUSED},  {"examine", ":e", REFUSED},      {"examine", "\x18\x16", REFUSED},
    {"save", "slog\r", NO_LOG}, {"log file", "-olog\r", NO_LOG}, {"log file", "-Olog\r", NO_LOG},
    {"log file", "_o", NO_LOG}, {"tag", "-tmain\r", NO_TAGS},    {"tag", ":tmain\r", NO_TAGS},
};

TEST_F(SecureModeTest, EveryCommandTypedIsRefused) {
    PtyScreen jorp(traced({file}, true));
    pid_t pager = jorp.find_process("jorp");
    ASSERT_NE(pager, 0) << jorp.dump();
    // The preprocessor never ran: the file is shown as it is.
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "first line"; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle(PTY_WAIT_MS, pager)) << jorp.dump();
    for (const Route& r : TYPED) {
        SCOPED_TRACE(r.what + std::string(": ") + testing::PrintToString(std::string(r.keys)));
        jorp.send(r.keys);
        ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(ROWS - 1) == r.message; })) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle(PTY_WAIT_MS, pager)) << jorp.dump();
        jorp.send("\r");
        ASSERT_TRUE(jorp.wait_idle(PTY_WAIT_MS, pager)) << jorp.dump();
    }
    // A name pattern is neither completed nor expanded.
    jorp.send("-Ttag\t*\r_T");
    ASSERT_TRUE(jorp.wait_for([&] {
        return jorp.row(ROWS - 1) == "Tags file \"tag*\"  (press RETURN)";
    })) << jorp.dump();
    // A search, so that the history file is written at the end.
    jorp.send("\r/second\r");
    ASSERT_TRUE(jorp.wait_idle(PTY_WAIT_MS, pager)) << jorp.dump();
    jorp.send("q");
    ASSERT_EQ(jorp.wait_exit(), 0);
    expect_nothing_outside();
    EXPECT_TRUE(opened(file)); // the trace sees what jorp opens
    EXPECT_NE(opened_for_writing(), std::vector<std::string>{}) << "the history was written";
    EXPECT_NE(read_file(history).find("second"), std::string::npos);
}

// The same commands as "+" start-up commands (for the first file, and for
// every file), and the log file options at start-up on a pipe.
TEST_F(SecureModeTest, StartUpCommandsAndOptionsAreRefused) {
    struct Case {
        std::vector<std::string> args;
        bool piped;
        const std::string& message;
    };
    // Each stops where it is refused, so that its message stays.
    const Case cases[] = {
        {{"+!", file}, false, REFUSED},         {{"+v", file}, false, REFUSED},
        {{"+|", file}, false, REFUSED},         {{"+:e", file}, false, REFUSED},
        {{"++!", file}, false, REFUSED},        {{"+:tmain\r", file}, false, NO_TAGS},
        {{"+-olog\r"}, true, NO_LOG},           {{"+slog\r"}, true, NO_LOG},
        {{"-o", "log"}, true, NO_LOG_AT_START}, {{"-O", "log"}, true, NO_LOG_AT_START},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        PtyRun run = traced(c.args, true);
        if (c.piped) run.stdin_command = "seq 1 100";
        PtyScreen jorp(run);
        pid_t pager = jorp.find_process("jorp");
        ASSERT_NE(pager, 0) << jorp.dump();
        // Start-up commands run before the first screen is drawn: the
        // message stands alone, on the top row or on the bottom one.
        ASSERT_TRUE(jorp.wait_for([&] {
            return jorp.row(0) == c.message || jorp.row(ROWS - 1) == c.message;
        })) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle(PTY_WAIT_MS, pager)) << jorp.dump();
        jorp.send("\r");
        ASSERT_TRUE(jorp.wait_idle(PTY_WAIT_MS, pager)) << jorp.dump();
        jorp.send("Gq");
        ASSERT_EQ(jorp.wait_exit(), 0);
        expect_nothing_outside();
    }
}

// A tag at start-up is looked up in a tags file, never through the listing
// program: with none, "No tags file" ends jorp as any failed start-up tag.
TEST_F(SecureModeTest, TagAtStartUpNeverRunsTheListing) {
    dir.write("tags", "main\tfile.txt\t/^second line$/\n");
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {{{"-tmain"}, 0}, {{"-T", "GTAGS", "-tmain"}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        PtyScreen jorp(traced(c.args, true));
        if (c.status == 0) {
            pid_t pager = jorp.find_process("jorp");
            ASSERT_NE(pager, 0) << jorp.dump();
            ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "second line"; })) << jorp.dump();
            ASSERT_TRUE(jorp.wait_idle(PTY_WAIT_MS, pager)) << jorp.dump();
            jorp.send("q");
        } else {
            // jorp ends at once: there is no process to wait on.
            ASSERT_TRUE(jorp.wait_for_text("No tags file")) << jorp.dump();
        }
        ASSERT_EQ(jorp.wait_exit(), c.status) << jorp.dump();
        expect_nothing_outside();
    }
}

// Keys bound in a key file to the shell, the editor, a pipe, examine and
// the log file: secure mode reads no key file, from JORPKEY,
// JORPKEY_SYSTEM or -k, so the keys do what they do without it.
const char* const BINDINGS = "[commands]\n"
                             "x shell go\\r\n"
                             "y editor\n"
                             "z pipe .go\\r\n"
                             "w examine other.txt\\r\n"
                             "u option-toggle olog\\r\n";

TEST_F(SecureModeTest, KeyFileBindingsAreNotRead) {
    std::string keys = compile("keys", BINDINGS);
    PtyRun run = traced({"-k", keys, file}, true);
    run.env.insert(run.env.end(), {"JORPKEY=" + keys, "JORPKEY_SYSTEM=" + keys});
    PtyScreen jorp(run);
    pid_t pager = jorp.find_process("jorp");
    ASSERT_NE(pager, 0) << jorp.dump();
    ASSERT_TRUE(jorp.wait_for([&] {
        return jorp.row(0) == "Cannot use jorpkey file \"" + keys + "\"";
    })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle(PTY_WAIT_MS, pager)) << jorp.dump();
    jorp.send("\r");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.contains("first line"); })) << jorp.dump();
    for (const char* key : {"x", "y", "z", "w", "u"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(jorp.wait_idle(PTY_WAIT_MS, pager)) << jorp.dump();
        jorp.send(key);
    }
    ASSERT_TRUE(jorp.wait_idle(PTY_WAIT_MS, pager)) << jorp.dump();
    jorp.send("q");
    ASSERT_EQ(jorp.wait_exit(), 0);
    expect_nothing_outside();
    EXPECT_FALSE(opened(keys));
}

// Without secure mode the same key file runs the shell, the editor, the
// preprocessor and the pipe, and the trace shows the programs: the checks
// above can see an outside program and a file written.
TEST_F(SecureModeTest, WithoutSecureModeTheTraceSeesTheOutside) {
    std::string keys = compile("keys", BINDINGS);
    PtyScreen jorp(traced({"-k", keys, file}, false));
    // Each step waits for what it shows, not for jorp to be idle: a child's
    // end stops a traced jorp in its wait for a key, which then no longer
    // reads as one.
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "first line"; })) << jorp.dump();
    jorp.send("x");
    ASSERT_TRUE(jorp.wait_for_text("!done  (press RETURN)")) << jorp.dump();
    jorp.send("\ry");
    ASSERT_TRUE(jorp.wait_for_text("WARNING: This file was viewed via JORPOPEN")) << jorp.dump();
    jorp.send("\r");
    ASSERT_TRUE(jorp.wait_for([&] { return exists(outside + "-ran-jorpedit"); })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "first line"; })) << jorp.dump();
    jorp.send("z");
    ASSERT_TRUE(jorp.wait_for_text("|done  (press RETURN)")) << jorp.dump();
    jorp.send("\r");
    jorp.send("q");
    ASSERT_EQ(jorp.wait_exit(), 0);
    std::vector<std::string> ran = roles_that_ran();
    for (const char* role : {"shell", "jorpedit", "open"})
        EXPECT_NE(std::find(ran.begin(), ran.end(), role), ran.end()) << role;
    ASSERT_GE(programs_started().size(), 2u);
    EXPECT_EQ(programs_started()[0], JORP_BINARY);
    EXPECT_NE(opened_for_writing(), std::vector<std::string>{});
}

} // namespace
