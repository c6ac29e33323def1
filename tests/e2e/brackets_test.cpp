// Bracket matching on a real terminal: an open bracket on the top row
// brings the line of its partner to the bottom row (the n-th bracket with
// a count, any pair with ESC ^F), a close bracket on the bottom row brings
// its partner's line to the top, and each failure names what was missing.
#include <string>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 24;

std::string filler(const std::string& word, int first, int last) {
    std::string text;
    for (int i = first; i <= last; i++)
        text += word + " " + std::to_string(i) + "\n";
    return text;
}

// Line 1 opens two braces; line 31 closes the inner, line 51 the outer.
std::string nested_source() {
    return "f() { g() { [ <\n" + filler("x", 2, 30) + "  }\n" + filler("y", 32, 39) + "> 40\n" +
           filler("y", 41, 50) + "}\n" + filler("z", 52, 100);
}

class BracketsTest : public testing::Test {
  protected:
    PtyRun run_on(const std::string& name, const std::string& text) const {
        PtyRun run;
        run.args = {dir.write(name, text)};
        run.rows = ROWS;
        return run;
    }
    TempDir dir;
};

struct BracketStep {
    const char* keys;
    const char* top;    // the top row afterwards
    const char* bottom; // the bottom row afterwards
};

TEST_F(BracketsTest, PartnersAcrossTheScreenAndTheFailures) {
    PtyScreen jorp(run_on("nested.c", nested_source()));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    const BracketStep steps[] = {
        {"{", "x 29", ":"},            // the outer brace's partner, line 51, on the last text row
        {"g2{", "x 9", ":"},           // the second brace of the top row: line 31
        {"}", "f() { g() { [ <", ":"}, // back from line 31 to the inner brace
        {"\x1b\x06<>", "x 18", ":"},   // any pair: "<" on line 1, ">" on line 40
        {"g[", "f() { g() { [ <", "No matching bracket  (press RETURN)"},
        {"\rj(", "x 2", "No bracket in top line  (press RETURN)"},
        {"\rG}", "z 78", "No bracket in bottom line  (press RETURN)"},
        {"\rg3{", "f() { g() { [ <", "No bracket in top line  (press RETURN)"},
    };
    for (const BracketStep& s : steps) {
        SCOPED_TRACE(s.keys);
        jorp.send(s.keys);
        ASSERT_TRUE(jorp.wait_for([&] {
            return jorp.row(0) == s.top && jorp.row(ROWS - 1) == s.bottom;
        })) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    }
    EXPECT_EQ(jorp.bells(), 0);
    jorp.send("\rq");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// A short file leaves the bottom row past its end: no line to start from.
TEST_F(BracketsTest, BottomRowPastTheEnd) {
    PtyScreen jorp(run_on("short.txt", "{ }\n"));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("}");
    ASSERT_TRUE(jorp.wait_for([&] {
        return jorp.row(ROWS - 1) == "Nothing in bottom line  (press RETURN)";
    })) << jorp.dump();
    jorp.send("\rq");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// Nesting is counted over bytes the screen never showed, however far.
TEST_F(BracketsTest, NestingFarBelowTheScreen) {
    std::string text =
        "(\n" + filler("(", 1, 3000) + filler(")", 1, 3000) + "last )\n" + filler("after", 1, 30);
    PtyScreen jorp(run_on("deep.txt", text));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("(");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(ROWS - 2) == "last )"; })) << jorp.dump();
    jorp.send(")");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "("; })) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

} // namespace
