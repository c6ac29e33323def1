// Searching on a real terminal: every match on the screen in standout,
// n and N through the matches, ESC n into the next file, matches inside
// bold overstruck text and across colour sequences, the & filter, the
// status column, the case rules, and bad or endless searches that must
// end with the prompt back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 8;
constexpr int TEXT_ROWS = ROWS - 1;
const CellAttrs STANDOUT{.reverse = true};
const CellAttrs BOLD{.bold = true};

PtyRun run_on(std::vector<std::string> args) {
    PtyRun run;
    run.args = std::move(args);
    run.rows = ROWS;
    return run;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

// The text rows from the top down, then the prompt: ":", or "(END)" in
// standout once the end is on the screen (rows past it show "~" in bold),
// after "& " while a filter is on. S is a match over bold text, R one over
// red text.
ScreenGrid rows_grid(std::vector<std::string> rows, std::vector<std::string> attrs = {},
                     bool filtered = false) {
    ScreenGrid want;
    bool end = rows.size() < TEXT_ROWS;
    attrs.resize(TEXT_ROWS);
    for (size_t r = rows.size(); r < TEXT_ROWS; r++) {
        rows.push_back("~");
        attrs[r] = "b";
    }
    std::string margin = filtered ? "& " : "";
    rows.push_back(margin + (end ? "(END)" : ":"));
    attrs.push_back(end ? std::string(margin.size(), ' ') + "sssss" : "");
    want.rows = std::move(rows);
    want.attrs = std::move(attrs);
    want.legend = {{'s', STANDOUT},
                   {'b', BOLD},
                   {'S', CellAttrs{.bold = true, .reverse = true}},
                   {'R', CellAttrs{.fg = 1, .reverse = true}}};
    return want;
}

// Whether the prompt is back, in either of its plain forms.
bool at_prompt(const PtyScreen& jorp) {
    std::string prompt = jorp.row(ROWS - 1);
    return prompt == ":" || prompt == "(END)";
}

// Sends keys, then waits for the screen and for jorp to wait for a key.
testing::AssertionResult after(PtyScreen& jorp, const std::string& keys, const ScreenGrid& want) {
    jorp.send(keys);
    testing::AssertionResult shown = screen_is(jorp, want);
    if (!shown) return shown << "after " << testing::PrintToString(keys);
    if (!jorp.wait_idle()) return testing::AssertionFailure() << "not idle:\n" << jorp.dump();
    return testing::AssertionSuccess();
}

// Whether the top text row comes to read text, with the prompt back.
testing::AssertionResult top_is(PtyScreen& jorp, const std::string& keys, const std::string& text) {
    jorp.send(keys);
    if (jorp.wait_for([&] { return jorp.row(0) == text && at_prompt(jorp); }) && jorp.wait_idle())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "after " << testing::PrintToString(keys) << ":\n"
                                       << jorp.dump();
}

// Whether the bottom row (the prompt or a message) comes to read text.
bool bottom_is(PtyScreen& jorp, const std::string& text) {
    return jorp.wait_for([&] { return jorp.row(ROWS - 1) == text; });
}

class SearchTest : public testing::Test {
  protected:
    TempDir dir;
    // "cat" on lines 2 (twice), 4 and 12.
    std::string pets = dir.write(
        "pets.txt", joined({"first", "a cat and a cat", "nothing", "cat", "dog", "six", "seven",
                            "eight", "nine", "ten", "eleven", "last cat", "thirteen"}));
};

} // namespace

TEST_F(SearchTest, EveryMatchInStandoutAndNStepsThroughThem) {
    PtyScreen jorp(run_on({pets}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_TRUE(
        after(jorp, "/cat\r",
              rows_grid({"a cat and a cat", "nothing", "cat", "dog", "six", "seven", "eight"},
                        {"  sss       sss", "", "sss"})));
    EXPECT_TRUE(top_is(jorp, "n", "cat"));
    EXPECT_TRUE(after(jorp, "n", rows_grid({"last cat", "thirteen"}, {"     sss"})));
    EXPECT_TRUE(top_is(jorp, "N", "cat"));
    EXPECT_TRUE(top_is(jorp, "N", "a cat and a cat"));
    jorp.send("N");
    EXPECT_TRUE(bottom_is(jorp, "Pattern not found  (press RETURN)")) << jorp.dump();
    EXPECT_TRUE(top_is(jorp, "\r", "a cat and a cat"));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// A match near the end of a line of 16 MiB of JSON-like text, past the
// first screenful of its rows: the screen shows the row that holds it,
// with the match in standout, not the line's start.
TEST_F(SearchTest, AMatchFarIntoAGiantLineIsShownOnItsRow) {
    std::string line;
    for (int i = 0; line.size() < (16u << 20); i++)
        line += "{\"id\":" + std::to_string(i) + ",\"ok\":true},";
    size_t needle = line.size() - 80 * 20 + 13;
    line.replace(needle, 6, "NEEDLE");
    PtyScreen jorp(run_on({dir.write("giant.json", line)}));
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == line.substr(0, 80); }));
    ASSERT_TRUE(jorp.wait_idle());
    size_t top = needle / 80 * 80;
    std::vector<std::string> rows;
    for (size_t r = 0; r < TEXT_ROWS; r++)
        rows.push_back(line.substr(top + 80 * r, 80));
    std::vector<std::string> attrs(1, std::string(needle - top, ' ') + "ssssss");
    EXPECT_TRUE(after(jorp, "/NEEDLE\r", rows_grid(rows, attrs)));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST_F(SearchTest, EscNGoesOnIntoTheNextFile) {
    auto file = [](const char* word) {
        std::vector<std::string> lines;
        for (int i = 1; i <= 20; i++)
            lines.push_back(word + std::to_string(i));
        lines[4] = std::string("cat in ") + word;
        return joined(lines);
    };
    std::string a = dir.write("a.txt", file("a"));
    std::string b = dir.write("b.txt", file("b"));
    PtyScreen jorp(run_on({a, b}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_TRUE(top_is(jorp, "/cat\r", "cat in a"));
    // n stays in the file; ESC n goes on into the next one, ESC N back.
    jorp.send("n");
    EXPECT_TRUE(bottom_is(jorp, "Pattern not found  (press RETURN)")) << jorp.dump();
    EXPECT_TRUE(top_is(jorp, "\r", "cat in a"));
    jorp.send("\033n");
    EXPECT_TRUE(jorp.wait_for([&] {
        return jorp.row(0) == "cat in b" && jorp.cell(0, 2).attrs == STANDOUT &&
               jorp.row(ROWS - 1) == b + " (file 2 of 2)";
    })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("\033N");
    EXPECT_TRUE(jorp.wait_for([&] {
        return jorp.row(0) == "cat in a" && jorp.row(ROWS - 1) == a + " (file 1 of 2)";
    })) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// Man-page bold: the pattern matches the text as shown, and the whole
// overstruck cell is shown in reverse video, still bold.
TEST_F(SearchTest, FindsBoldOverstruckTextAndHighlightsItsCells) {
    std::string page = dir.write("page.txt", "first\nsee b\bbo\bol\bld\bd here\nend\n");
    PtyScreen jorp(run_on({page}));
    ASSERT_TRUE(jorp.wait_for([&] {
        for (int col = 4; col < 8; col++)
            if (jorp.cell(1, col).attrs != BOLD) return false;
        return jorp.row(1) == "see bold here";
    })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_TRUE(after(jorp, "/bold\r", rows_grid({"see bold here", "end"}, {"    SSSS"})));
    EXPECT_TRUE(after(jorp, "/ld h\r", rows_grid({"see bold here", "end"}, {"    bbSSss"})));
}

// -i and -I ignore case in every script; under -I a pattern's escapes keep
// their meaning.
TEST_F(SearchTest, IgnoringCaseInAnyScript) {
    const std::string upper_greek = "\xce\xa3\xce\x8a\xce\xa3\xce\xa5\xce\xa6\xce\x9f\xce\xa3";
    const std::string lower_greek = "\xcf\x83\xce\xaf\xcf\x83\xcf\x85\xcf\x86\xce\xbf\xcf\x82";
    const std::string apples = "\xc3\x84PFEL apfel \xc3\xa4pfel";
    const std::string greek = upper_greek + " " + lower_greek;
    std::string file = dir.write("u.txt", "first\n" + apples + "\n" + greek + "\n");
    PtyScreen jorp(run_on({"-i", file}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_TRUE(after(jorp, "/\xc3\xa4pfel\r", rows_grid({apples, greek}, {"sssss       sssss"})));
    EXPECT_TRUE(after(jorp, "/" + lower_greek + "\r", rows_grid({greek}, {"sssssss sssssss"})));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);

    std::string digits = dir.write("d.txt", "12\nab12\n");
    PtyScreen big_i(run_on({"-I", digits}));
    ASSERT_TRUE(big_i.wait_idle()) << big_i.dump();
    EXPECT_TRUE(after(big_i, "/\\D+\r", rows_grid({"ab12"}, {"ss"})));
    big_i.send("q");
    EXPECT_EQ(big_i.wait_exit(), 0);
}

TEST_F(SearchTest, UnderRawControlCharsAMatchSpansAColourSequence) {
    std::string log = dir.write("log.txt", "first\nan \033[31mERR\033[0mOR here\nend\n");
    PtyScreen jorp(run_on({"-R", log}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_TRUE(after(jorp, "/ERROR\r", rows_grid({"an ERROR here", "end"}, {"   RRRss"})));
}

TEST_F(SearchTest, TheFilterShowsOnlyMatchingOrOnlyOtherLines) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 12; i++)
        lines.push_back((i % 2 ? "ERROR " : "ok ") + std::to_string(i));
    PtyScreen jorp(run_on({dir.write("log.txt", joined(lines))}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_TRUE(after(
        jorp, "&ERROR\r",
        rows_grid({"ERROR 1", "ERROR 3", "ERROR 5", "ERROR 7", "ERROR 9", "ERROR 11"}, {}, true)));
    EXPECT_TRUE(after(jorp, "&!ERROR\r",
                      rows_grid({"ok 2", "ok 4", "ok 6", "ok 8", "ok 10", "ok 12"}, {}, true)));
    EXPECT_TRUE(
        after(jorp, "&\r",
              rows_grid({"ERROR 1", "ok 2", "ERROR 3", "ok 4", "ERROR 5", "ok 6", "ERROR 7"})));
}

TEST_F(SearchTest, StatusColumnMarksMatchingRows) {
    PtyScreen jorp(run_on({"-J", pets}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_TRUE(after(
        jorp, "/cat\r",
        rows_grid({"*a cat and a cat", " nothing", "*cat", " dog", " six", " seven", " eight"},
                  {"s  sss       sss", "", "ssss"})));
}

// Which of "apple Apple APPLE" a search highlights, under each case rule,
// and on which line it lands: a repeat after a change of -i or -I at run
// time goes on from the first match under the new rule.
TEST_F(SearchTest, CaseRules) {
    std::string fruit = dir.write(
        "fruit.txt", joined({"top", "apple Apple APPLE 2", "pear", "apple Apple APPLE 4", "end"}));
    struct Case {
        std::vector<std::string> args;
        const char* keys;
        const char* top;
        const char* attrs;
    } cases[] = {
        {{}, "/apple\r", "apple Apple APPLE 2", "sssss"},
        {{"-i"}, "/apple\r", "apple Apple APPLE 2", "sssss sssss sssss"},
        {{"-i"}, "/Apple\r", "apple Apple APPLE 2", "      sssss"}, // a capital makes it exact
        {{"-I"}, "/Apple\r", "apple Apple APPLE 2", "sssss sssss sssss"},
        {{}, "/apple\r-i\rn", "apple Apple APPLE 4", "sssss sssss sssss"},
        {{"-i"}, "/Apple\r-I\rn", "apple Apple APPLE 4", "sssss sssss sssss"},
        {{"-I"}, "/Apple\r-I\rn", "apple Apple APPLE 4", "      sssss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + " " +
                     testing::PrintToString(std::string(c.keys)));
        std::vector<std::string> args = c.args;
        args.push_back(fruit);
        PtyScreen jorp(run_on(args));
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.send(c.keys);
        EXPECT_TRUE(jorp.wait_for([&] {
            if (jorp.row(0) != c.top || !at_prompt(jorp)) return false;
            std::string attrs = c.attrs;
            attrs.resize(jorp.row(0).size(), ' ');
            for (size_t col = 0; col < attrs.size(); col++)
                if ((jorp.cell(0, static_cast<int>(col)).attrs == STANDOUT) != (attrs[col] == 's'))
                    return false;
            return true;
        })) << jorp.dump();
    }
}

// An invalid pattern shows the library's own message and leaves the last
// good search in place.
TEST_F(SearchTest, AnInvalidPatternKeepsThePreviousSearch) {
    PtyScreen jorp(run_on({pets}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_TRUE(top_is(jorp, "/cat\r", "a cat and a cat"));
    jorp.send("/ca(t\r");
    EXPECT_TRUE(jorp.wait_for([&] {
        return jorp.row(ROWS - 1).find("missing closing parenthesis") != std::string::npos;
    })) << jorp.dump();
    jorp.send("\r");
    EXPECT_TRUE(after(jorp, "n",
                      rows_grid({"cat", "dog", "six", "seven", "eight", "nine", "ten"}, {"sss"})));
}

// (a+)+$ backtracks without end on a long line of a's that does not end
// in one; the library's limits stop it, the line counts as not matching,
// and the search goes on to the next line that matches.
TEST_F(SearchTest, ACatastrophicPatternEndsAtTheLimits) {
    std::string text = "first\n" + std::string(10 << 20, 'a') + "b\nlast a\n";
    PtyScreen jorp(run_on({dir.write("aaa.txt", text)}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_TRUE(after(jorp, "/(a+)+$\r", rows_grid({"last a"}, {"     s"})));
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// A search through input without end (a pipe that never closes) can only
// end by Ctrl-C: once jorp has read megabytes into it, Ctrl-C brings the
// prompt back on the screen the search started from. The repeat after it
// reads on again, and stops again.
TEST_F(SearchTest, CtrlCStopsASearchThatWouldNotEnd) {
    PtyRun run = run_on({});
    run.stdin_command = "exec seq 1 2000000000";
    PtyScreen jorp(run);
    ScreenGrid first = rows_grid({"1", "2", "3", "4", "5", "6", "7"});
    ASSERT_TRUE(screen_is(jorp, first));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    for (const char* keys : {"/zzz\r", "n"}) {
        SCOPED_TRACE(keys);
        long long before = process_read_bytes(jorp.pid());
        jorp.send(keys);
        ASSERT_TRUE(jorp.wait_for(
            [&] { return process_read_bytes(jorp.pid()) > before + (8 << 20); }, 30000))
            << jorp.dump();
        EXPECT_TRUE(after(jorp, "\x03", first));
    }
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}
