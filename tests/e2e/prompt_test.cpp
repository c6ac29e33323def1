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
