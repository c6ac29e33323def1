// What jorp shows for the characters of a file on a real terminal: control
// bytes, invalid UTF-8, unprintable code points, tabs, carriage returns,
// wide and combining characters at the edge of a narrow screen, overstrike,
// and the character-set variables.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

PtyRun run_file(const std::string& path, int cols = 40, std::vector<std::string> env = {}) {
    PtyRun run;
    run.args = {path};
    run.rows = 10;
    run.cols = cols;
    run.env = std::move(env);
    return run;
}

// Rows 0.. of the screen once the first of them is shown.
void expect_rows(PtyScreen& screen, const std::vector<std::string>& rows) {
    ASSERT_TRUE(screen.wait_for_text(rows[0])) << screen.dump();
    ASSERT_TRUE(screen.wait_idle()) << screen.dump();
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(screen.row(static_cast<int>(r)), rows[r]) << "row " << r << "\n" << screen.dump();
}

} // namespace

TEST(Characters, ControlBytesInvalidUtf8AndUnprintables) {
    TempDir dir;
    std::string file = dir.write("text", "a\x01"
                                         "b\x7f"
                                         "c\x1b"
                                         "d\n"
                                         "\xe4\xb8z \xff \xc0\xaf\n"
                                         "tab\tx\n"
                                         "crlf\r\n"
                                         "cr\rmid\n"
                                         "zw\xe2\x80\x8bsp\n"
                                         "\xc3\xa9t\xc3\xa9\n");
    PtyScreen screen(run_file(file));
    expect_rows(screen, {"a^Ab^?cESCd", "<E4><B8>z <FF> <C0><AF>", "tab     x", "crlf", "cr^Mmid",
                         "zw<U+200B>sp", "\xc3\xa9t\xc3\xa9"});
    // Printable forms stand out from the text around them.
    CellAttrs plain = screen.cell(0, 0).attrs;
    CellAttrs form = screen.cell(0, 1).attrs;
    EXPECT_NE(form, plain) << describe(form);
    EXPECT_EQ(screen.cell(0, 2).attrs, form);
    EXPECT_EQ(screen.cell(0, 3).attrs, plain);
    EXPECT_EQ(screen.cell(1, 0).attrs, form);
    EXPECT_EQ(screen.cell(1, 8).attrs, plain);
}

TEST(Characters, WideAndCombiningCharactersAtTheEdge) {
    TempDir dir;
    // The ideograph would take columns 10 and 11 of a 10-column screen: it
    // starts the next row instead of being split.
    std::string file = dir.write("text", "123456789\xe4\xb8\xad"
                                         "x\n"
                                         "e\xcc\x81"
                                         "23456789"
                                         "\xf0\x9f\x98\x80\n"
                                         "\xd9\x84\xd8\xa7"
                                         "3456789AB\n");
    PtyScreen screen(run_file(file, 10));
    expect_rows(screen, {"123456789",
                         "\xe4\xb8\xad"
                         "x",
                         "e\xcc\x81"
                         "23456789",
                         "\xf0\x9f\x98\x80",
                         "\xd9\x84\xd8\xa7"
                         "3456789A",
                         "B"});
    EXPECT_EQ(screen.cell(1, 0).text, "\xe4\xb8\xad");
    EXPECT_EQ(screen.cell(1, 2).text, "x");
}

// Overstruck text bold and underlined the terminal's own way, in its own
// colours; a control byte's form and the prompt in reverse video.
TEST(Characters, OverstrikeShowsBoldAndUnderline) {
    TempDir dir;
    std::string file = dir.write("text", "b\bbold _\bu_\bl\n\x01\n");
    PtyScreen screen(run_file(file));
    std::string prompt = file + " (END)";
    ScreenGrid want;
    want.rows = {"bold ul", "^A", prompt};
    want.attrs = {"b    uu", "ss", std::string(prompt.size(), 's')};
    want.legend = {{'b', CellAttrs{.bold = true}},
                   {'u', CellAttrs{.underline = true}},
                   {'s', CellAttrs{.reverse = true}}};
    EXPECT_TRUE(screen_is(screen, want));
}

TEST(Characters, CharacterSetVariables) {
    TempDir dir;
    std::string file = dir.write("text", "caf\xe9\x01\n\xe2\x80\x8b\n");
    struct Case {
        const char* lang;
        std::vector<std::string> env;
        std::vector<std::string> rows;
    } cases[] = {
        // No UTF-8 locale and no set chosen: "ascii".
        {"C", {}, {"caf<E9>^A", "<E2><80><8B>"}},
        {"C", {"JORPBINFMT=*u[%d]"}, {"caf[233]^A", "[226][128][139]"}},
        // Both spellings of UTF-8 name the set.
        {"C", {"JORPCHARSET=utf-8"}, {"caf<E9>^A", "<U+200B>"}},
        {"C", {"JORPCHARSET=utf8"}, {"caf<E9>^A", "<U+200B>"}},
        {"C", {"JORPBINFMT=%s%n"}, {"caf<E9>^A", "<E2><80><8B>"}},
        {"C.UTF-8", {"JORPUTFBINFMT=(%lx)"}, {"caf<E9>^A", "(200b)"}},
        {"C.UTF-8", {"JORPCHARDEF=8bcccbcc18b95.b"}, {"caf<E9>^A", "<E2><80><8B>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env.empty() ? c.lang : c.env[0]);
        PtyRun run = run_file(file, 40, c.env);
        run.lang = c.lang;
        PtyScreen screen(run);
        expect_rows(screen, c.rows);
    }
}

TEST(Characters, UnknownCharacterSetEndsWithStatus1) {
    TempDir dir;
    std::string file = dir.write("text", "x\n");
    PtyScreen screen(run_file(file, 40, {"JORPCHARSET=LATIN1"}));
    EXPECT_EQ(screen.wait_exit(), 1);
    EXPECT_TRUE(screen.contains("invalid charset name \"LATIN1\"")) << screen.dump();
}
