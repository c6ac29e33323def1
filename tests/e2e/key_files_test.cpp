// Key files on a real terminal, written by the real jorpkey: a binding that
// quits, from JORPKEY and from -k; a variable that moves the history file;
// the order of the user file, JORPKEY_SYSTEM, the first system file and the
// built-in tables; the stop marker; broken files reported once while jorp
// goes on; and jorpkey's own faults, which leave no file behind.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

class KeyFilesTest : public testing::Test {
  protected:
    void SetUp() override { text = dir.write("text", "one\ntwo\nthree\n"); }
    std::string compile(const std::string& name, const std::string& source) const {
        return compile_key_file(dir, name, source);
    }
    PtyRun run(std::vector<std::string> env, std::vector<std::string> args = {}) {
        PtyRun r;
        r.env = std::move(env);
        r.args = std::move(args);
        r.args.push_back(text);
        return r;
    }
    TempDir dir;
    std::string text;
};

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST_F(KeyFilesTest, ABindingThatQuits) {
    // The string's first byte is the exit status: the key file's binding
    // answered, not a built-in one. Of two -k files the later one wins.
    std::string keys = compile("keys", "[commands]\nx quit ^E\n");
    std::string later = compile("later", "[commands]\nx quit ^F\n");
    struct Case {
        PtyRun run;
        int status;
    };
    const Case cases[] = {
        {run({"JORPKEY=" + keys}), 5},
        {run({}, {"-k", keys}), 5},
        {run({}, {"-k", keys, "-k", later}), 6},
        {run({"JORPKEY=" + later}, {"-k", keys}), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        PtyScreen jorp(c.run);
        ASSERT_TRUE(jorp.wait_for_text("three")) << jorp.dump();
        jorp.send("x");
        EXPECT_EQ(jorp.wait_exit(), c.status);
    }
}

TEST_F(KeyFilesTest, AVariableMovesTheHistoryFile) {
    std::string history = dir.path() + "/history";
    std::string keys = compile("keys", "[variables]\nJORPHISTFILE = " + history + "\n");
    PtyScreen jorp(run({"JORPKEY=" + keys}));
    ASSERT_TRUE(jorp.wait_for_text("three")) << jorp.dump();
    jorp.send("/two\r");
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("q");
    ASSERT_EQ(jorp.wait_exit(), 0);
    EXPECT_NE(read_file(history).find("two"), std::string::npos) << read_file(history);
    EXPECT_FALSE(exists(jorp.home() + "/.jorphst"));
}

// q quits with the status of the highest table that binds it: 3 from the
// user file, 2 from JORPKEY_SYSTEM, 1 from the first system file, 0 from
// the built-in table. A file that does not bind q binds r instead.
TEST_F(KeyFilesTest, UserFileThenSystemFilesThenBuiltIn) {
    ASSERT_EQ(system("mkdir -p " JORP_TEST_PREFIX "/bin"), 0);
    std::string first = JORP_TEST_PREFIX "/bin/.sysjorp";
    struct Case {
        bool user, second, first;
        int status;
    };
    const Case cases[] = {
        {true, true, true, 3},
        {false, true, true, 2},
        {false, false, true, 1},
        {false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        auto binding = [](bool binds, const char* status) {
            return std::string("[commands]\n") + (binds ? "q" : "r") + " quit " + status + "\n";
        };
        std::string user = compile("user", binding(c.user, "^C"));
        std::string second = compile("second", binding(c.second, "^B"));
        ASSERT_EQ(rename(compile("first", binding(c.first, "^A")).c_str(), first.c_str()), 0);
        PtyRun r = run({"JORPKEY=" + user, "JORPKEY_SYSTEM=" + second});
        r.program = JORP_PREFIXED_BINARY;
        PtyScreen jorp(r);
        ASSERT_TRUE(jorp.wait_for_text("three")) << jorp.dump();
        jorp.send("q");
        EXPECT_EQ(jorp.wait_exit(), c.status);
    }
    unlink(first.c_str());
}

TEST_F(KeyFilesTest, TheStopMarkerHidesTheBuiltInBindings) {
    std::string keys = compile("keys", "[commands]\nx quit\nstop\n");
    PtyScreen jorp(run({"JORPKEY=" + keys}));
    ASSERT_TRUE(jorp.wait_for_text("three")) << jorp.dump();
    jorp.send("q");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.bells() > 0; })) << jorp.dump();
    EXPECT_FALSE(jorp.exited());
    jorp.send("x");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(KeyFilesTest, ABrokenFileIsReportedOnceAndJorpGoesOn) {
    std::string broken = dir.write("broken", std::string("\0M+Gc\x05\x00x", 8) + "End");
    JorpResult r = run_jorp(JorpRun().with_args({text}).with_env({"JORPKEY=" + broken}));
    EXPECT_EQ(r.out, "one\ntwo\nthree\n");
    EXPECT_EQ(r.err, "Cannot use jorpkey file \"" + broken + "\"\n");
    // A file that is not there is no fault.
    r = run_jorp(JorpRun().with_args({text}).with_env({"JORPKEY=" + dir.path() + "/none"}));
    EXPECT_EQ(r.err, "");
    // On the terminal the message waits for a key before the first screen;
    // the built-in bindings stay.
    PtyScreen jorp(run({"JORPKEY=" + broken}));
    ASSERT_TRUE(jorp.wait_for_text("Cannot use jorpkey file")) << jorp.dump();
    jorp.send("\r");
    ASSERT_TRUE(jorp.wait_for_text("three")) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(KeyFilesTest, JorpkeyFaultsLeaveNoFile) {
    std::string full = "[commands]\n";
    for (int i = 0; i < 819; i++)
        full += "aaa none\n";
    struct Case {
        std::string source;
        std::string output;
        std::string message;
    };
    const std::string out = dir.path() + "/out";
    const Case cases[] = {
        {"[commands]\nx no-such-action\n", out, ":2: unknown action \"no-such-action\"\n"},
        {"[commands]\n\nx^ quit\n", out, ":3: bad key notation \"^\"\n"},
        {full + "b quit\n", out, ":821: section over 4095 bytes\n"},
        {"[commands]\nx quit\n", dir.path() + "/no/out",
         "jorpkey: cannot write \"" + dir.path() + "/no/out\": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string source = dir.write("keys.txt", c.source);
        JorpResult r =
            run_jorp(JorpRun().with_program(JORPKEY_BINARY).with_args({"-o", c.output, source}));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message.substr(0, 8) == "jorpkey:" ? c.message : source + c.message);
        EXPECT_FALSE(exists(c.output));
    }
    // Nothing half-written either: the directory holds only the text and
    // the source.
    std::string listing = "test \"$(ls -A " + dir.path() + " | tr '\\n' ' ')\" = 'keys.txt text '";
    EXPECT_EQ(system(listing.c_str()), 0);
}

TEST_F(KeyFilesTest, JorpkeyReadsStandardInputAndWritesTheUserFile) {
    std::string source = dir.write("keys.txt", "[commands]\nx quit\n");
    PtyRun r;
    r.program = JORPKEY_BINARY;
    r.args = {"keys.txt"};
    r.cwd = dir.path();
    PtyScreen jorpkey(r);
    ASSERT_EQ(jorpkey.wait_exit(), 0) << jorpkey.dump();
    std::string written = read_file(jorpkey.home() + "/.jorp");
    JorpResult piped = run_jorp(JorpRun()
                                    .with_program(JORPKEY_BINARY)
                                    .with_stdin_path(source)
                                    .with_args({"-o", dir.path() + "/piped", "-"}));
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(read_file(dir.path() + "/piped"), written);
    EXPECT_EQ(written, std::string("\0M+Gc\x03\0x\0\x18xEnd", 14));
}

TEST_F(KeyFilesTest, JorpkeyHelpAndVersion) {
    JorpResult help = run_jorp(JorpRun().with_program(JORPKEY_BINARY).with_args({"--help"}));
    EXPECT_EQ(help.status, 0);
    for (const char* text : {"usage: jorpkey [-o OUTPUT] SOURCE", "[variables]", "<shift-tab>",
                             "line-forw", "history-back", "disabled"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    JorpResult version = run_jorp(JorpRun().with_program(JORPKEY_BINARY).with_args({"--version"}));
    EXPECT_EQ(version.out, "jorpkey 444\n");
    JorpResult usage = run_jorp(JorpRun().with_program(JORPKEY_BINARY).with_args({"a", "b"}));
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.err, "usage: jorpkey [-o OUTPUT] SOURCE\n");
}

} // namespace
