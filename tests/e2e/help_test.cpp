// The help screen on a real terminal: h opens it on its first screen with
// its own prompt and emphasis, searches and jumps work in it, a second h
// and the commands that need a real file do nothing there, and q goes back
// to the file at the line and shift it was left at. With standard output
// not a terminal, --help writes the help as plain text.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "commands/help_text.h"
#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 24;
const char* const HEADING = "                           SUMMARY OF JORP COMMANDS";
const char* const MORE_PROMPT = "HELP -- Press RETURN for more, or q when done";
const char* const END_PROMPT = "HELP -- END -- Press g to see it again, or q when done";
// The help's last line with text, above its two empty lines.
const char* const LAST_LINE =
    " Insert                           ESC-i     Nothing (accepted and ignored).";

std::string plain_help() {
    std::string plain;
    for (FilePos i = 0; i < help_text_length; i++) {
        if (i + 1 < help_text_length && help_text[i + 1] == '\b')
            i++;
        else
            plain += help_text[i];
    }
    return plain;
}

PtyRun run_on(std::vector<std::string> args) {
    PtyRun run;
    run.args = std::move(args);
    run.rows = ROWS;
    return run;
}

bool screen_shows(PtyScreen& jorp, int row, const std::string& text, const std::string& bottom) {
    return jorp.wait_for([&] { return jorp.row(row) == text && jorp.row(ROWS - 1) == bottom; }) &&
           jorp.wait_idle();
}

TEST(HelpTest, OpenSearchEndAndBackToTheFileAsItWas) {
    TempDir dir;
    std::string text;
    for (int i = 1; i <= 100; i++)
        text += "0123456789 line " + std::to_string(i) + "\n";
    PtyRun run = run_on({dir.write("file.txt", text)});
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("40g11\x1b)"); // line 40 at the top, shifted right by 11 columns
    ASSERT_TRUE(screen_shows(jorp, 0, "line 40", ":")) << jorp.dump();

    jorp.send("h");
    ASSERT_TRUE(screen_shows(jorp, 1, HEADING, MORE_PROMPT)) << jorp.dump();
    EXPECT_EQ(jorp.row(3), "      Commands marked with * may be preceded by a number, N.");
    // The heading is bold word by word; the placeholder N underlined (in
    // the colours of each).
    CellAttrs bold = jorp.cell(1, 27).attrs, underline = jorp.cell(3, 58).attrs;
    EXPECT_NE(bold, CellAttrs{});
    EXPECT_NE(underline, CellAttrs{});
    EXPECT_NE(bold, underline);
    EXPECT_EQ(jorp.cell(1, 34).attrs, CellAttrs{});
    EXPECT_EQ(jorp.cell(3, 56).attrs, CellAttrs{});

    jorp.send("/REGULAR\r");
    ASSERT_TRUE(
        screen_shows(jorp, 0, "        ^R       Don't use REGULAR EXPRESSIONS.", MORE_PROMPT))
        << jorp.dump();
    jorp.send("G");
    ASSERT_TRUE(screen_shows(jorp, ROWS - 4, LAST_LINE, END_PROMPT)) << jorp.dump();
    // Nothing to do in the help: a second h, a mark (its letter never read),
    // the status, follow, the editor, removing the file from the list.
    jorp.send("hm=Fv:d");
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_EQ(jorp.row(ROWS - 1), END_PROMPT);
    EXPECT_EQ(jorp.bells(), 0);

    // Back in the file, whose name the first prompt shows again.
    jorp.send("q");
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "line 40"; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle());
    EXPECT_EQ(jorp.row(ROWS - 1), run.args[0]);
    jorp.send("\x1b(");
    ASSERT_TRUE(screen_shows(jorp, 0, "0123456789 line 40", ":")) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// h, H and F1 open the help; q leaves it each time.
TEST(HelpTest, EveryHelpKeyOpensIt) {
    TempDir dir;
    PtyScreen jorp(run_on({dir.write("one.txt", "one line\n")}));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    for (const char* key : {"h", "H", "\x1bOP", "\x1b[11~"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(key)));
        jorp.send(key);
        ASSERT_TRUE(screen_shows(jorp, 1, HEADING, MORE_PROMPT)) << jorp.dump();
        jorp.send("q");
        ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "one line"; })) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    }
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// The help's length is known from the start, so the first prompt can
// already give the percentage read.
TEST(HelpTest, PercentOfTheHelpAtOnce) {
    PtyScreen jorp(run_on({"-Ph%pB\\% read", "-?"}));
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(1) == HEADING; })) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    std::string bottom = jorp.row(ROWS - 1);
    int percent = std::atoi(bottom.c_str());
    EXPECT_EQ(bottom, std::to_string(percent) + "% read");
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 50);
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
}

// -E quits at the end of a file, but not at the end of the help, which
// the help's first key after -? reaches.
TEST(HelpTest, EndOfTheHelpDoesNotQuit) {
    TempDir dir;
    PtyScreen jorp(run_on({"-E", "-?", dir.write("short.txt", "only line\n")}));
    ASSERT_TRUE(screen_shows(jorp, 1, HEADING, MORE_PROMPT)) << jorp.dump();
    jorp.send(std::string(20, ' '));
    ASSERT_TRUE(screen_shows(jorp, ROWS - 4, LAST_LINE, END_PROMPT)) << jorp.dump();
    jorp.send(" ");
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    EXPECT_FALSE(jorp.exited());
    jorp.send("q"); // no file before the help: q ends jorp
    EXPECT_EQ(jorp.wait_exit(), 0);
}

TEST(HelpTest, HelpOptionWithoutATerminalWritesPlainText) {
    JorpResult r = run_jorp(JorpRun().with_args({"--help"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, plain_help());
    EXPECT_EQ(r.out.find('\b'), std::string::npos);
    EXPECT_NE(r.out.find("\n  -k [file]  .  --jorpkey-file=[file]\n"
                         "                  Use a jorpkey file.\n"),
              std::string::npos);
}

} // namespace
