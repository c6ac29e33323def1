// The prompt on the bottom row as the reader sees it: the file's name and
// place in the list at first, ":" once nothing is left to say, "(END)" and
// the next file at the end, and a name with control bytes shown printable.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

std::string lines(int count) {
    std::string text;
    for (int i = 1; i <= count; i++)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

PtyRun run_on(std::vector<std::string> args) {
    PtyRun run;
    run.args = std::move(args);
    run.rows = 24;
    run.cols = 80;
    return run;
}

// Waits until the bottom row reads want, in standout unless it is ":".
testing::AssertionResult prompt_is(PtyScreen& screen, const std::string& want) {
    int bottom = screen.rows() - 1;
    bool shown = screen.wait_for([&] {
        if (screen.row(bottom) != want) return false;
        CellAttrs first = screen.cell(bottom, 0).attrs;
        return want == ":" ? first == CellAttrs{} : first != CellAttrs{};
    });
    if (shown) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "prompt \"" << want << "\" not shown\n" << screen.dump();
}

} // namespace

TEST(PromptScreenTest, NameFirstThenColonThenEndAndTheNextFile) {
    TempDir dir;
    std::string first = dir.write("first.txt", lines(100));
    std::string second = dir.write("second.txt", "only\n");
    PtyScreen jorp(run_on({first, second}));
    EXPECT_TRUE(prompt_is(jorp, first + " (file 1 of 2)"));
    jorp.send(" ");
    EXPECT_TRUE(prompt_is(jorp, ":"));
    jorp.send("G");
    EXPECT_TRUE(prompt_is(jorp, "(END) - Next: " + second));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// The escape and the bell of the name reach the screen as text, and the
// prompt keeps its last columns when the name is longer than the row.
TEST(PromptScreenTest, ANameIsShownPrintableAndCutFromTheFront) {
    TempDir dir;
    std::string odd = dir.write("odd\033]2;x\007.txt", lines(30));
    PtyScreen jorp(run_on({odd}));
    EXPECT_TRUE(prompt_is(jorp, dir.path() + "/oddESC]2;x^G.txt"));
    std::string path = dir.write(std::string(90, 'd') + ".txt", lines(30));
    PtyScreen cut(run_on({path}));
    EXPECT_TRUE(prompt_is(cut, path.substr(path.size() - 78)));
}

// The place in the file list and the lines and bytes shown, as each prompt
// style and the "=" status put them. "line N" lines: the first screen ends
// at byte 175 of 792, the second at byte 359.
TEST(PromptScreenTest, StylesAndTheStatusWithTwoAndThreeFiles) {
    TempDir dir;
    dir.write("one.txt", lines(100));
    dir.write("two.txt", lines(100));
    dir.write("three.txt", lines(100));
    struct Case {
        std::vector<std::string> args;
        const char* first;  // the prompt at the start
        const char* paged;  // after a SPACE
        const char* status; // "=" after that
        const char* next;   // after ":n"
    };
    const Case cases[] = {
        {{"one.txt", "two.txt"},
         "one.txt (file 1 of 2)",
         ":",
         "one.txt (file 1 of 2) lines 24-46/100 byte 359/792 45%",
         "two.txt (file 2 of 2)"},
        {{"-m", "one.txt", "two.txt", "three.txt"},
         "one.txt (file 1 of 3) 22%",
         "45%",
         "one.txt (file 1 of 3) lines 24-46/100 byte 359/792 45%",
         "two.txt (file 2 of 3) 22%"},
        {{"-M", "one.txt", "two.txt", "three.txt"},
         "one.txt (file 1 of 3) lines 1-23/100 22%",
         "one.txt lines 24-46/100 45%",
         "one.txt (file 1 of 3) lines 24-46/100 byte 359/792 45%",
         "two.txt (file 2 of 3) lines 1-23/100 22%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        PtyRun run = run_on(c.args);
        run.cwd = dir.path();
        PtyScreen jorp(run);
        ASSERT_TRUE(prompt_is(jorp, c.first));
        jorp.send(" ");
        ASSERT_TRUE(prompt_is(jorp, c.paged));
        jorp.send("=");
        ASSERT_TRUE(prompt_is(jorp, std::string(c.status) + "  (press RETURN)"));
        jorp.send("\r");
        ASSERT_TRUE(prompt_is(jorp, c.paged));
        jorp.send(":n");
        ASSERT_TRUE(prompt_is(jorp, c.next));
        jorp.send("q");
        EXPECT_EQ(jorp.wait_exit(), 0);
    }
}
