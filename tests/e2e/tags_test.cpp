// Tags on a small C tree, indexed for real: a tags file made by
// universal-ctags (search patterns, and line numbers with -n), and a GNU
// GLOBAL database made by gtags and listed by `global -x`, through
// JORPGLOBALTAGS or from standard input. Each way opens the right file at
// the right line, t and T step through a tag's matches, and the prompt
// counts them.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 8;

const char A_C[] = "/* a.c */\n"
                   "#include <stdio.h>\n"
                   "\n"
                   "struct point {\n"
                   "\tint x;\n"
                   "\tint y;\n"
                   "};\n"
                   "\n"
                   "static int helper(int n)\n"
                   "{\n"
                   "\treturn n + 1;\n"
                   "}\n"
                   "\n"
                   "int main(void)\n"
                   "{\n"
                   "\treturn helper(0);\n"
                   "}\n";

const char B_C[] = "/* b.c */\n"
                   "\n"
                   "static int helper(int n)\n"
                   "{\n"
                   "\treturn n * 2;\n"
                   "}\n"
                   "\n"
                   "int use_b(void)\n"
                   "{\n"
                   "\treturn helper(3);\n"
                   "}\n";

const char NOTES[] = "note 1\nnote 2\nnote 3\nnote 4\nnote 5\nnote 6\nnote 7\nnote 8\n";

// The tree, and an index of it made by the command (run in its folder).
class TagsTest : public testing::Test {
  protected:
    TempDir dir;
    void SetUp() override {
        dir.write("a.c", A_C);
        dir.write("b.c", B_C);
    }
    void index_with(const std::string& command) {
        std::string line = "cd '" + dir.path() + "' && " + command + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(line.c_str()), 0) << command;
    }
    PtyRun run_in_tree(std::vector<std::string> args, std::vector<std::string> env = {}) {
        return pty_run_in(dir.path(), ROWS, std::move(args), std::move(env));
    }
};

// Keys to send, and the top row and the prompt they bring.
struct Step {
    const char* keys;
    const char* top;
    const char* prompt;
};

// Sends each step's keys (RETURN first when the screen holds a message);
// fails at the first whose screen does not come, showing it.
testing::AssertionResult steps(PtyScreen& jorp, const std::vector<Step>& list) {
    for (const Step& s : list) {
        if (jorp.row(ROWS - 1).ends_with("(press RETURN)")) jorp.send("\r");
        jorp.send(s.keys);
        bool ok =
            jorp.wait_for([&] { return jorp.row(0) == s.top && jorp.row(ROWS - 1) == s.prompt; });
        if (!ok || !jorp.wait_idle())
            return testing::AssertionFailure()
                   << "after " << testing::PrintToString(std::string(s.keys)) << " want \"" << s.top
                   << "\" on top and \"" << s.prompt << "\" below, saw:\n"
                   << jorp.dump();
    }
    return testing::AssertionSuccess();
}

// q ends jorp with status 0.
void quits(PtyScreen& jorp) {
    jorp.send(jorp.row(ROWS - 1).ends_with("(press RETURN)") ? "\rq" : "q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// One way of indexing the tree: the command that makes the index and
// what jorp is given to read it.
struct IndexKind {
    const char* name;
    const char* command;
    std::vector<std::string> args;
    std::vector<std::string> env;
};

const IndexKind INDEX_KINDS[] = {
    {"ctags patterns", "ctags -f tags a.c b.c", {}, {}},
    {"ctags line numbers", "ctags -n -f numbered a.c b.c", {"-T", "numbered"}, {}},
    {"GLOBAL, no tags file", "gtags", {}, {"JORPGLOBALTAGS=global"}},
    {"GLOBAL, -T GTAGS", "gtags", {"-T", "GTAGS"}, {"JORPGLOBALTAGS=global"}},
};

std::vector<std::string> with(std::vector<std::string> args, std::vector<std::string> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

} // namespace

TEST_F(TagsTest, FunctionStructAndSeveralMatchesThroughEveryIndex) {
    const char* helper = "static int helper(int n)";
    for (const IndexKind& kind : INDEX_KINDS) {
        SCOPED_TRACE(kind.name);
        index_with(kind.command);
        {
            PtyScreen jorp(run_in_tree(with(kind.args, {"-t", "main"}), kind.env));
            EXPECT_TRUE(steps(jorp, {{"", "int main(void)", "a.c (END)"}}));
            quits(jorp);
        }
        {
            PtyScreen jorp(run_in_tree(with(kind.args, {"-tpoint"}), kind.env));
            EXPECT_TRUE(steps(jorp, {{"", "struct point {", "a.c"}}));
            quits(jorp);
        }
        PtyScreen jorp(run_in_tree(with(kind.args, {"--tag=helper"}), kind.env));
        EXPECT_TRUE(
            steps(jorp, {{"", helper, "a.c (tag 1 of 2)"}, {"t", helper, "b.c (tag 2 of 2)"}}));
        EXPECT_EQ(jorp.row(2), "        return n * 2;");
        EXPECT_TRUE(steps(jorp, {{"t", helper, "No next tag  (press RETURN)"},
                                 {"T", helper, "a.c (tag 1 of 2)"}}));
        EXPECT_EQ(jorp.row(2), "        return n + 1;");
        EXPECT_TRUE(steps(jorp, {{"T", helper, "No previous tag  (press RETURN)"},
                                 {":n", helper, "No next file  (press RETURN)"},
                                 {":p", helper, "No previous file  (press RETURN)"}}));
        quits(jorp);
        std::system(("cd '" + dir.path() + "' && rm -f tags numbered GTAGS GRTAGS GPATH").c_str());
    }
}

// -t typed while a file is shown: the tag's file opens at its line; a tag
// that is not there leaves the file as it was. The tags file's name is
// one the shell would split.
TEST_F(TagsTest, TagAtRunTime) {
    index_with("ctags -f 'my tags' a.c b.c");
    dir.write("notes.txt", NOTES);
    PtyScreen jorp(run_in_tree({"-T", "my tags", "notes.txt"}));
    EXPECT_TRUE(steps(jorp, {{"", "note 1", "notes.txt"},
                             {"_T", "note 1", "Tags file \"my tags\"  (press RETURN)"},
                             {"-tnosuch\r", "note 1", "No such tag in tags file  (press RETURN)"},
                             {"-tuse_b\r", "int use_b(void)", "b.c (END)"}}));
    quits(jorp);
}

// What goes wrong is said, and jorp ends with status 1 at start-up.
TEST_F(TagsTest, FailuresAtStartUp) {
    struct Case {
        const char* name;
        const char* tags; // written as the tags file; null: none
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"no index", nullptr, {"-t", "main"}, "No tags file"},
        {"no such tag",
         "main\ta.c\t/^int main(void)$/\n",
         {"-t", "mai"},
         "No such tag in tags file"},
        {"pattern gone", "main\ta.c\t/^int main(int argc)$/\n", {"-t", "main"}, "Tag not found"},
        {"line past the end", "main\ta.c\t99\n", {"-t", "main"}, "Tag not found"},
        {"file names too",
         "main\ta.c\t14\n",
         {"-t", "main", "b.c"},
         "No filenames allowed with -t option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tags != nullptr) dir.write("tags", c.tags);
        PtyScreen jorp(run_in_tree(c.args));
        EXPECT_TRUE(jorp.wait_for_text(c.message)) << jorp.dump();
        // Once the tag's file has opened, the message waits for its key.
        jorp.send("\r");
        EXPECT_EQ(jorp.wait_exit(), 1);
    }
}

// Lines a tags file may hold besides matches: comments, other tags, a
// name that only starts like the tag, locators that are no line and no
// pattern, a pattern with an escaped "/" and a line end of "\r".
TEST_F(TagsTest, OddIndexLinesAreSkipped) {
    dir.write("c.c", "int x; // a/b\r\n"
                     "int main(void) {\n"
                     "int main(void)\r\n"
                     "int half(int n) { return n / 2; }\n");
    dir.write("tags", "!_TAG_FILE_FORMAT\t2\n"
                      "mai\tc.c\t1\n"
                      "main\tc.c\t0\n"
                      "main\tc.c\t-4\n"
                      "main\n"
                      "main\tc.c\n"
                      "main\tc.c\t/^int main(void)$/;\"\tf\n"
                      "half\tc.c\t/^int half(int n) { return n \\/ 2; }$/\n");
    PtyScreen jorp(run_in_tree({"-t", "main"}));
    EXPECT_TRUE(steps(jorp, {{"", "int main(void)", "c.c (END)"},
                             {"-thalf\r", "int half(int n) { return n / 2; }", "c.c (END)"}}));
    quits(jorp);
}

// -T GRTAGS asks the listing command for the references ("-xr").
TEST_F(TagsTest, ReferencesThroughGrtags) {
    index_with("gtags");
    PtyScreen jorp(run_in_tree({"-T", "GRTAGS", "-t", "helper"}, {"JORPGLOBALTAGS=global"}));
    EXPECT_TRUE(steps(jorp, {{"", "        return helper(0);", "a.c (tag 1 of 2) (END)"},
                             {"t", "        return helper(3);", "b.c (tag 2 of 2) (END)"}}));
    quits(jorp);
}

// "-T -": the listing comes on standard input; no -t is needed.
TEST_F(TagsTest, ListingFromStandardInput) {
    index_with("gtags");
    PtyRun run = run_in_tree({"-T", "-"});
    run.stdin_command = "cd '" + dir.path() + "' && global -x helper";
    PtyScreen jorp(run);
    EXPECT_TRUE(steps(jorp, {{"", "static int helper(int n)", "a.c (tag 1 of 2)"},
                             {"t", "static int helper(int n)", "b.c (tag 2 of 2)"}}));
    quits(jorp);
}

// Ctrl-C while the listing command still runs ends the list where it
// stands: the matches read so far can be stepped through.
TEST_F(TagsTest, InterruptedListingKeepsWhatItRead) {
    dir.write("slow", "printf 'helper 9 a.c x\\nhelper 3 b.c x\\n'; exec sleep 60\n");
    dir.write("notes.txt", NOTES);
    PtyScreen jorp(run_in_tree({"notes.txt"}, {"JORPGLOBALTAGS=sh slow"}));
    ASSERT_TRUE(steps(jorp, {{"", "note 1", "notes.txt"}}));
    jorp.send("-thelper\r");
    ASSERT_NE(jorp.find_process("sleep"), 0) << jorp.dump();
    // Both lines were written before the sleep: jorp waiting on the pipe
    // has read them.
    ASSERT_TRUE(jorp.waits_reading_pipe()) << jorp.dump();
    EXPECT_TRUE(steps(jorp, {{"\x03", "note 1", "notes.txt (tag 1 of 2)"},
                             {"t", "static int helper(int n)", "b.c (tag 2 of 2)"}}));
    quits(jorp);
}
