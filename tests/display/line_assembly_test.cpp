// Line assembly: bytes in, cells with attributes out.
#include "display/line_assembly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assemble.h"
#include "display/line_numbers.h"
#include "search/search.h"
#include "text/escape_chars.h"

namespace {

// The reset written at the end of each row under -R; the expected texts of those cases end with
// it.
const std::string RESET = "\x1b[m";

struct RowCase {
    const char* name;
    LaSettings settings;
    std::string input;
    std::string text;  // cells, newline cell included
    std::string attrs; // one letter per cell
    // Nonzero means the row filled, and that many bytes, counted back from the last one fed, are
    // fed again to start the next row.
    int more;          // what the byte that filled the row returned
};

// Each case calls la_setup first, so no setting or assembly state carries from one case to the
// next.
void check_rows(const std::vector<RowCase>& cases) {
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        la_setup(c.settings);
        LaRow row = la_assemble(c.input);
        EXPECT_EQ(row.text, c.text);
        EXPECT_EQ(row.attrs, c.attrs);
        EXPECT_EQ(row.more, c.more);
    }
}

LaSettings utf8() {
    LaSettings s;
    s.charset = "utf-8";
    return s;
}

LaSettings width(int w, const char* charset = "ascii") {
    LaSettings s;
    s.width = w;
    s.charset = charset;
    return s;
}

} // namespace

TEST(LineAssembly, Overstrike) {
    LaSettings u = LaSettings{};
    u.special = 1;
    LaSettings U = LaSettings{};
    U.special = 2;
    // The last letter of attrs is the newline cell's. A backspace at the start of a row has
    // nothing to strike over, so it shows as ^H; two underscores are bold on a fresh row but
    // underlined right after underlining.
    check_rows({
        {"bold", {}, "a\ba", "a\n", "b.", 0},
        {"underline before", {}, "_\ba", "a\n", "u.", 0},
        {"underline after", {}, "a\b_", "a\n", "u.", 0},
        {"underscore twice on a fresh row", {}, "_\b_", "_\n", "b.", 0},
        {"underscore twice after underlining", {}, "_\bx_\b_", "x_\n", "uu.", 0},
        {"bold underline", {}, "_\ba\ba", "a\n", "B.", 0},
        {"different character takes the old attribute", {}, "a\bb", "b\n", "..", 0},
        {"overstrike keeps the rest of the row", {}, "xa\bay", "xay\n", ".b..", 0},
        {"backspace at the start of the row", {}, "\ba", "^Ha\n", "xx..", 0},
        {"backspace after a representation", {}, "\x01\ba", "^A^Ha\n", "xxxx..", 0},
        {"-u sends the backspace", u, "a\bb", "a\bb\n", "....", 0},
        {"-U shows every backspace", U, "a\bb", "a^Hb\n", ".xx..", 0},
        {"wide character made bold", utf8(), "\xe4\xb8\x80\b\xe4\xb8\x80", "\xe4\xb8\x80\n", "bbb.",
         0},
        {"accent joins the bold letter", utf8(), "e\be\xcc\x81", "e\xcc\x81\n", "bbb.", 0},
        {"accent after the overstrike ends", utf8(), "e\bex\xcc\x81", "ex\xcc\x81\n", "b....", 0},
        {"backspace removes the accent with its letter", utf8(), "e\xcc\x81\be", "e\n", "b.", 0},
        {"printable form after a backspace", utf8(),
         "a\b\xff"
         "b",
         "<FF>b\n", "xxxx..", 0},
    });
}

TEST(LineAssembly, OverstrikeRecordsColumns) {
    la_setup(LaSettings{});
    // a, bold b and c take three columns; a bold wide character followed by x also takes three.
    EXPECT_EQ(la_assemble("ab\bbc").columns, 3);
    la_setup(utf8());
    EXPECT_EQ(la_assemble("\xe4\xb8\x80\b\xe4\xb8\x80x").columns, 3);
    LaSettings u = utf8();
    u.special = 1;
    la_setup(u);
    // The terminal moves one column back, into the wide character.
    EXPECT_EQ(la_assemble("\xe4\xb8\x80\b").columns, 1);
}

TEST(LineAssembly, Tabs) {
    LaSettings U;
    U.special = 2;
    LaSettings numbered = width(20);
    numbered.numbers = 2;
    // Stops fall every 8 columns counted from the row's start, margin included: ab after the
    // 8-column number margin ends at column 10, so the tab goes to 16. A tab whose stop lies past
    // the row is fed again (more 1), and one that reaches the row's end exactly leaves no newline
    // cell.
    check_rows({
        {"tab at column 5", {}, "12345\tx", "12345   x\n", "..........", 0},
        {"tab at a stop", {}, "12345678\tx", "12345678        x\n", std::string(18, '.'), 0},
        {"tab at column 73 of 75", width(75), std::string(73, 'a') + "\t",
         std::string(73, 'a') + "\n", std::string(74, '.'), 1},
        {"tab that fills the row exactly", width(16), "12345678\t", "12345678        ",
         std::string(16, '.'), 0},
        {"tab overstrikes a bold letter", {}, "x\bx\b\t", "        \n", "bbbbbbbb.", 0},
        {"-U shows tabs", U, "a\tb", "a^Ib\n", ".xx..", 0},
        {"columns count from the margin", numbered, "ab\tc", "      1 ab      c\n",
         std::string(18, '.'), 0},
    });
}

TEST(LineAssembly, ExplicitTabStops) {
    la_setup(LaSettings{});
    tab_stops[1] = 4;
    tab_stops[2] = 9;
    tab_stops[3] = 14;
    tab_stop_count = 4;
    // Stops at 0, 4, 9 and 14, then every 5 after the last: a tab at column 15 goes to 19, four
    // spaces.
    tab_interval = 5;
    struct Case {
        std::string input;
        std::string text;
    } cases[] = {
        {"\tx", "    x\n"},
        {"12345\tx", "12345    x\n"},
        {"123456789\tx", "123456789     x\n"},
        {std::string(15, 'a') + "\tx", std::string(15, 'a') + "    x\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(la_assemble(c.input).text, c.text) << c.input;
}

TEST(LineAssembly, ControlAndBinaryCharacters) {
    LaSettings r;
    r.raw = 1;
    LaSettings R;
    R.raw = 2;
    // A control shows as ^ and a letter, ESC as ESC, and a byte the charset cannot print as <XX>,
    // all in x cells. A representation is never split: with 9 columns used on a 10-column row, ^A
    // returns 1, and <U+200B> after abc would need 11 columns, so its 3 bytes are fed again.
    check_rows({
        {"control",
         {},
         "a\x01"
         "b",
         "a^Ab\n",
         ".xx..",
         0},
        {"delete", {}, "\x7f", "^?\n", "xx.", 0},
        {"escape", {}, "\x1b", "ESC\n", "xxx.", 0},
        {"high byte in ascii", {}, "\xe9", "<E9>\n", "xxxx.", 0},
        {"high byte in latin1", width(80, "latin1"), "\xe9\x85", "\xe9<85>\n", ".xxxx.", 0},
        {"-r sends controls", r,
         "a\x01"
         "b",
         "a\x01"
         "b\n",
         "....", 0},
        {"-R shows controls other than ESC", R, "\x01", "^A" + RESET + "\n", "xxaaa.", 0},
        {"representation fits exactly", width(10), "12345678\x01", "12345678^A", "........xx", 0},
        {"representation is never split", width(10), "123456789\x01", "123456789\n", "..........",
         1},
        {"unprintable code point", utf8(),
         "a\xe2\x80\x8b"
         "b",
         "a<U+200B>b\n", ".xxxxxxxx..", 0},
        {"C1 control in UTF-8", utf8(), "\xc2\x85", "<U+0085>\n", "xxxxxxxx.", 0},
        {"code point too wide for the row", width(10, "utf-8"), "abc\xe2\x80\x8b", "abc\n", "....",
         3},
    });
}

TEST(LineAssembly, EscapeSequences) {
    LaSettings R;
    R.raw = 2;
    LaSettings R10 = R;
    R10.width = 10;
    // A sequence broken before its end is dropped together with the byte that broke it: the second
    // ESC, the tab or the x. Sequences take no column, so ten digits after one still fill a
    // 10-column row.
    check_rows({
        {"kept", R, "\x1b[1mx", "\x1b[1mx" + RESET + "\n", "aaaa.aaa.", 0},
        {"abandoned with the character that breaks it", R, "\x1b[1x", RESET + "\n", "aaa.", 0},
        {"abandoned inside a row", R, "ab\x1b[12;3xcd", "abcd" + RESET + "\n", "....aaa.", 0},
        {"an ESC breaks an open sequence", R, "a\x1b[1\x1b[2mb", "a[2mb" + RESET + "\n",
         ".....aaa.", 0},
        {"a tab breaks an open sequence", R, "a\x1b[1\tb", "ab" + RESET + "\n", "..aaa.", 0},
        {"unfinished at the end of the line", R, "ab\x1b[12", "ab" + RESET + "\n", "..aaa.", 0},
        {"sequences take no column", R10, "\x1b[31m0123456789", "\x1b[31m0123456789" + RESET,
         "aaaaa..........aaa", 0},
        {"without -R an ESC is shown", {}, "\x1b[1m", "ESC[1m\n", "xxx....", 0},
    });
}

TEST(LineAssembly, EscapeCharacterSetsComeFromTheEnvironment) {
    LaSettings R;
    R.raw = 2;
    // esc_init inside la_setup reads these variables, so they are set before it, and la_setup runs
    // again after they are unset to bring the defaults back.
    setenv("JORPANSIENDCHARS", "K", 1);
    setenv("JORPANSIMIDCHARS", "[0", 1);
    la_setup(R);
    EXPECT_TRUE(esc_is_end('K'));
    EXPECT_FALSE(esc_is_end('m'));
    EXPECT_TRUE(esc_is_mid('0'));
    EXPECT_FALSE(esc_is_mid('1'));
    LaRow row = la_assemble("\x1b[0Kx\x1b[0m");
    EXPECT_EQ(row.text, "\x1b[0Kx\n"); // no reset without "m" among the end characters
    EXPECT_EQ(row.attrs, "aaaa..");
    unsetenv("JORPANSIENDCHARS");
    unsetenv("JORPANSIMIDCHARS");
    la_setup(R);
    EXPECT_TRUE(esc_is_end('m'));
    EXPECT_TRUE(esc_is_mid(' '));
    EXPECT_FALSE(esc_is_mid('m'));
    EXPECT_FALSE(esc_is_mid(0));
    EXPECT_FALSE(esc_is_end(0));
}

TEST(LineAssembly, Utf8) {
    // Each byte of a broken or overlong sequence shows as its own <XX>; a wide character that
    // would start in the last column returns 3, its byte count, to be fed again.
    check_rows({
        {"incomplete sequence", utf8(),
         "\xe4\xb8"
         "a",
         "<E4><B8>a\n", "xxxxxxxx..", 0},
        {"incomplete at the end of the line", utf8(), "a\xe4", "a<E4>\n", ".xxxx.", 0},
        {"stray continuation byte", utf8(), "\xbf", "<BF>\n", "xxxx.", 0},
        {"bytes that lead nothing", utf8(), "\xfe\xff", "<FE><FF>\n", "xxxxxxxx.", 0},
        {"overlong form", utf8(), "\xc0\x80", "<C0><80>\n", "xxxxxxxx.", 0},
        {"wide character", utf8(), "\xe4\xb8\x80", "\xe4\xb8\x80\n", "....", 0},
        {"wide character at the last column", width(10, "utf-8"), "123456789\xe4\xb8\x80",
         "123456789\n", "..........", 3},
        {"combining accent takes no column", width(2, "utf-8"),
         "e\xcc\x81"
         "f",
         "e\xcc\x81"
         "f",
         "....", 0},
        {"lam and alef take a column each", width(3, "utf-8"), "\xd9\x84\xd8\xa7x",
         "\xd9\x84\xd8\xa7x", ".....", 0},
        {"surrogate encoded in UTF-8", utf8(), "\xed\xa0\x80", "<U+D800>\n", "xxxxxxxx.", 0},
    });
}

TEST(LineAssembly, IncompleteSequenceSplitAcrossRows) {
    la_setup(width(11, "utf-8"));
    // Width 11: abcd and <E4> use 8 columns, and <B8> would need 4 more, so the row ends after
    // <E4>.
    LaRow first = la_assemble("abcd\xe4\xb8"
                              "a");
    EXPECT_EQ(first.text, "abcd<E4>\n");
    EXPECT_EQ(first.more, 2); // <B8> and "a" are fed again

    // The second folded row starts at index 5, the <B8> byte, and fills all 11 columns with <B8>
    // and seven letters.
    std::vector<LaRow> rows = la_fold("abcd\xe4\xb8"
                                      "abcdefghijkl");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "abcd<E4>\n");
    EXPECT_EQ(rows[1].start, 5u);
    EXPECT_EQ(rows[1].text, "<B8>abcdefg");
    EXPECT_EQ(rows[2].text, "hijkl\n");
}

TEST(LineAssembly, FoldingKeepsColumnsAndSequences) {
    LaSettings s = width(10);
    s.raw = 2;
    // Width 10 with -R: the sequence after ten digits takes no column, so it joins the first row.
    la_setup(s);
    std::vector<LaRow> rows = la_fold("0123456789\x1b[1m"
                                      "abcdefghij\tX");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "0123456789\x1b[1m" + RESET);
    // The row after the sequence starts with it, so its colour carries on.
    EXPECT_EQ(rows[1].text, "\x1b[1m"
                            "abcdefghij" +
                                RESET);
    // The tab at column 20 of the line moves to column 24.
    EXPECT_EQ(rows[2].text, "\x1b[1m"
                            "    X" +
                                RESET + "\n");
}

TEST(LineAssembly, CarriageReturns) {
    LaSettings u;
    u.special = 1;
    // A CR just before the line's end is held and then dropped; anywhere else, or under -u, it
    // shows as ^M.
    check_rows({
        {"CR LF shows no ^M", {}, "ab\r", "ab\n", "...", 0},
        {"CR inside a line", {}, "a\rb", "a^Mb\n", ".xx..", 0},
        {"-u shows every CR", u, "ab\r", "ab^M\n", "..xx.", 0},
        {"CR before an incomplete sequence", utf8(), "\xe4\r", "<E4>\n", "xxxx.", 0},
        // The held CR does not fit: it is fed again with the byte after it.
        {"CR that does not fit", width(10), "123456789\rb", "123456789\n", "..........", 2},
    });
}

TEST(LineAssembly, RowWidth) {
    LaSettings r = width(10);
    r.raw = 1;
    LaSettings u = width(10);
    u.special = 1;
    // Without -r a full row has no newline cell and the next byte returns 1; -r sets no width
    // limit.
    check_rows({
        {"exactly full: no newline cell", width(10), "0123456789", "0123456789", "..........", 0},
        {"one more", width(10), "0123456789x", "0123456789", "..........", 1},
        {"-r: no limit, always a newline", r, "0123456789xy", "0123456789xy\n", ".............", 0},
        // The console is on the next row once this one is full.
        {"-u: a backspace after a full row goes to the next", u, "0123456789\bx", "0123456789",
         "..........", 1},
    });
}

TEST(LineAssembly, Margins) {
    // The status column takes 1 column; -N numbers take 7 digits and a space, widening to 9
    // columns for an 8-digit number, and 10 with the status column.
    struct Case {
        int status, numbers;
        LineNo line;
        std::string text;
        long margin;
    } cases[] = {
        {0, 1, 1, "x\n", 0},
        {1, 1, 1, " x\n", 1},
        {0, 2, 1, "      1 x\n", 8},
        {0, 2, 1234567, "1234567 x\n", 8},
        {0, 2, 12345678, "12345678 x\n", 9},
        {1, 2, 12345678, " 12345678 x\n", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LaSettings s;
        s.status = c.status;
        s.numbers = c.numbers;
        la_setup(s);
        la_begin_line();
        la_put_margin(c.line, 0);
        EXPECT_EQ(la_used_columns(), c.margin);
        la_append_byte('x', 0);
        la_finish_line(1, 1);
        EXPECT_EQ(la_read_row().text, c.text);
    }
}

TEST(LineAssembly, StatusColumnMarks) {
    LaSettings s;
    s.status = 1;
    la_setup(s);
    // The second argument of la_put_margin marks the status cell (letter m); la_mark_status later
    // writes a character into that cell of a finished row.
    for (int marked : {0, 1}) {
        la_begin_line();
        la_put_margin(0, marked);
        la_finish_line(1, 1);
        EXPECT_EQ(la_read_row().attrs[0], marked ? 'm' : '.') << marked;
    }
    la_assemble("x");
    la_mark_status('*');
    LaRow row = la_read_row();
    EXPECT_EQ(row.text, "*x\n");
    EXPECT_EQ(row.attrs, "m..");
}

TEST(LineAssembly, TooSmallScreenCutsInsteadOfStalling) {
    // -J and -N leave one column of a ten-column screen for the text.
    LaSettings s = width(10, "utf-8");
    s.status = 1;
    s.numbers = 2;
    // With one text column, a control keeps only its ^ and <U+200B> only its <; a wide character
    // cannot fit, so a space stands in its place and the next row holds a.
    struct Case {
        std::string input;
        std::vector<std::string> rows;
    } cases[] = {
        {"ab", {"       1 a", "       1 b"}},
        {"\x01", {"       1 ^"}},
        {"\t", {"       1  "}},
        {"\xe4\xb8\x80"
         "a",
         {"       1  ", "       1 a"}}, // the wide character leaves a space
        {"\xe2\x80\x8b", {"       1 <"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        la_setup(s);
        std::vector<LaRow> rows = la_fold(c.input);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].text, c.rows[i]) << i;
    }
    // A margin as wide as the screen leaves nothing to show, and the line
    // is passed over in one row instead of stalling.
    s.width = 9;
    la_setup(s);
    std::vector<LaRow> rows = la_fold("abc");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "       1 ");
}

TEST(LineAssembly, HorizontalShift) {
    LaSettings s = width(10);
    s.shift = 3;
    LaSettings R = s;
    R.raw = 2;
    LaSettings wide = width(10, "utf-8");
    wide.shift = 1;
    LaSettings wide2 = wide;
    wide2.shift = 2;
    // A shift of 3 drops the first three columns: in a, tab, b the tab spans columns 1 to 7, so
    // five of its spaces remain before b. A wide character cut by the shift becomes a space, and
    // an accent goes with its letter.
    check_rows({
        {"long line", s, "abcdefghijklmnop", "defghijklm", "..........", 1},
        {"short line", s, "abcde", "de\n", "...", 0},
        {"line shorter than the shift", s, "ab", "\n", ".", 0},
        {"sequences stay", R,
         "\x1b[1m"
         "abcdef",
         "\x1b[1m"
         "def" +
             RESET + "\n",
         "aaaa...aaa.", 0},
        {"tab cut by the shift", s, "a\tb", "     b\n", ".......", 0},
        {"wide character cut in half", wide, "\xe4\xb8\x80x", " x\n", "...", 0},
        {"wide character after the cut", wide2, "a\xe4\xb8\x80x", " x\n", "...", 0},
        {"accent goes with its letter", wide, "e\xcc\x81x", "x\n", "..", 0},
    });
}

TEST(LineAssembly, ShiftAllKeepsMarginAndSequences) {
    LaSettings s = width(20);
    s.raw = 2;
    s.numbers = 2;
    la_setup(s);
    la_begin_line();
    la_put_margin(1, 0); // line 1, unmarked
    for (char ch : std::string("ab\x1b[1m"
                               "cd\x1b[3"))
        la_append_byte(static_cast<unsigned char>(ch), 0);
    // la_shift_all empties the row down to its 8-column margin but keeps the sequence [1m and the
    // still-open [3, which the next bytes 1m complete as [31m.
    la_shift_all();
    EXPECT_EQ(la_used_columns(), 8);
    for (char ch : std::string("1mxy"))
        la_append_byte(static_cast<unsigned char>(ch), 0);
    la_finish_line(1, 1);
    // The row is the margin, the kept sequences, then the new letters and the closing reset.
    EXPECT_EQ(la_read_row().text, "      1 \x1b[1m\x1b[31mxy" + RESET + "\n");
}

TEST(LineAssembly, NullRow) {
    la_setup(LaSettings{});
    // A row for no line shows a bold tilde, or nothing when tilde is off.
    la_mark_no_line();
    LaRow row = la_read_row();
    EXPECT_EQ(row.text, "~\n");
    EXPECT_EQ(row.attrs, "b.");
    LaSettings s;
    s.tilde = 0;
    la_setup(s);
    la_mark_no_line();
    EXPECT_EQ(la_read_row().text, "\n");
    la_assemble("x"); // a new row replaces the null row
    EXPECT_EQ(la_read_row().text, "x\n");
}

TEST(LineAssembly, EffectiveAttributes) {
    cs_init();
    // By default the binary and match attributes both map to standout. Setting cs_binary_attr
    // changes only binary's, so binary stops being equivalent to standout while match still is.
    EXPECT_EQ(attr_effective(CA_BINARY), CA_STANDOUT);
    EXPECT_EQ(attr_effective(CA_MATCH | CA_UNDERLINE), CA_STANDOUT | CA_UNDERLINE);
    EXPECT_EQ(attr_effective(CA_ANSI), CA_ANSI);
    cs_binary_attr = CA_BLINK;
    EXPECT_EQ(attr_effective(CA_BINARY | CA_BOLD), CA_BLINK | CA_BOLD);
    EXPECT_TRUE(attr_equivalent(CA_MATCH, CA_STANDOUT));
    EXPECT_FALSE(attr_equivalent(CA_BINARY, CA_STANDOUT));
}

TEST(LineAssembly, RowsGrowForLongInput) {
    LaSettings r;
    r.raw = 1;
    la_setup(r);
    // Under -r the row has no width limit, so 5000 bytes stay in one row and the storage grows to
    // hold them.
    std::string line(5000, 'x');
    LaRow row = la_assemble(line);
    EXPECT_EQ(row.text, line + "\n");
    EXPECT_GE(la_capacity(), 5000u);
}

// Quadratic work on these would not finish within the test's time limit.
TEST(LineAssembly, LongInputStaysLinear) {
    LaSettings R;
    R.raw = 2;
    la_setup(R);
    const size_t size = 10 * 1024 * 1024;
    la_begin_line();
    la_put_margin(1, 0); // line 1, unmarked
    // ESC [ followed by ten million digits never ends. Every byte returns 0 because it takes no
    // column, and the unfinished sequence is dropped, leaving only the reset.
    la_append_byte(0x1b, 0);
    la_append_byte('[', 0);
    for (size_t i = 2; i < size; ++i)
        ASSERT_EQ(la_append_byte('1', 0), 0);
    la_finish_line(1, 1);
    EXPECT_EQ(la_read_row().text, RESET + "\n"); // never finished: dropped

    // A long coloured line folded row by row, as the backward reader does.
    std::string unit = "\x1b[31mabcdefgh";
    la_begin_line();
    la_put_margin(1, 0); // line 1, unmarked
    size_t rows = 0;
    for (size_t i = 0; i < size;) {
        unsigned char ch = static_cast<unsigned char>(unit[i % unit.size()]);
        int n = la_append_byte(ch, 0);
        ++i;
        if (n > 0) {
            la_shift_all();
            i -= static_cast<size_t>(n);
            ++rows;
        }
    }
    size_t letters = 0;
    for (size_t i = 0; i < size; ++i)
        letters += i % unit.size() >= 5; // after "\x1b[31m"
    // Each unit is five sequence bytes and eight letters. A fold happens when letter 81 of a row
    // arrives, so 80 letters make no fold and 81 make one: hence (letters - 1) / 80.
    EXPECT_EQ(rows, (letters - 1) / 80);
}

namespace {

// Feeds bytes from index i until a row fills or the input ends; whether the
// input ended. *i is where the next row starts.
bool la_feed_row(const std::string& bytes, size_t* i) {
    while (*i < bytes.size()) {
        int n = la_append_byte(static_cast<unsigned char>(bytes[*i]), 0);
        ++*i;
        if (n > 0) {
            *i -= static_cast<size_t>(n);
            return false;
        }
    }
    return true;
}

// Every row of a one-line input, each built as the row reader builds it
// without kept rows: the line fed from its start, row by row (each full
// row emptied by la_shift_all), up to the row wanted.
std::vector<LaRow> la_fold_walking(const std::string& bytes) {
    std::vector<LaRow> rows;
    // For row k the line is fed from its start and the first k rows are shifted away; if the line
    // ends sooner, there is no row k and the walk stops.
    for (size_t k = 0;; ++k) {
        la_begin_line();
        la_put_margin(1, 0); // line 1, unmarked
        size_t start = 0;
        bool ended = false;
        for (size_t fold = 0; fold < k && !ended; ++fold) {
            ended = la_feed_row(bytes, &start);
            la_shift_all();
        }
        if (ended) return rows;
        size_t next = start;
        ended = la_feed_row(bytes, &next);
        // Held bytes, such as a CR or an incomplete UTF-8 sequence, are written out only when the
        // line really ends in this row.
        if (ended) la_flush_pending();
        la_finish_line(ended, 1);
        rows.push_back(la_read_row());
        rows.back().start = start;
        if (ended) return rows;
    }
}

// Folds a one-line input as the row reader does when it keeps rows: the
// line walked once, with the carry taken at every fold; then each row built
// alone from its carry.
std::vector<LaRow> la_fold_by_carry(const std::string& bytes) {
    std::vector<size_t> starts{0};
    std::vector<LaCarry> carries{LaCarry{}};
    la_begin_line();
    la_put_margin(1, 0); // line 1, unmarked
    // The first carry is taken after the margin and before any byte, so row 0 is begun the same
    // way as every later row.
    carries[0] = la_save_carry();
    for (size_t i = 0; i < bytes.size();) {
        int n = la_append_byte(static_cast<unsigned char>(bytes[i]), 0);
        ++i;
        if (n == 0) continue;
        i -= static_cast<size_t>(n);
        la_shift_all();
        starts.push_back(i);
        // After each fold the row is shifted away and the carry saved, recording where the next
        // row starts and what it inherits.
        carries.push_back(la_save_carry());
    }
    std::vector<LaRow> rows;
    for (size_t k = 0; k < starts.size(); ++k) {
        la_begin_line();
        la_put_margin(1, 0); // line 1, unmarked
        // la_begin_row_from returns 0 when the carry fits the margin just put; a row ends the line
        // only when no later start follows it.
        EXPECT_EQ(la_begin_row_from(carries[k]), 0);
        size_t end = k + 1 < starts.size() ? starts[k + 1] : bytes.size();
        int more = 0;
        for (size_t i = starts[k]; i < bytes.size() && more == 0; ++i)
            more = la_append_byte(static_cast<unsigned char>(bytes[i]), 0);
        if (more == 0) la_flush_pending();
        la_finish_line(end == bytes.size(), 1);
        rows.push_back(la_read_row());
        rows.back().start = starts[k];
    }
    return rows;
}

} // namespace

// Tab columns, colours running over rows, wide and combining characters
// and held UTF-8 bytes at a fold, overstrike at a fold, a horizontal shift:
// a row begun from the carry of the row before is the row walked from the
// line's start.
TEST(LineAssembly, RowFromCarryIsTheRowWalkedFromTheStart) {
    LaSettings R = width(20);
    R.raw = 2;
    LaSettings u8 = width(11, "utf-8");
    LaSettings J = width(13, "utf-8");
    J.status = 1;
    J.numbers = 2;
    LaSettings U = width(9);
    U.special = 1;
    LaSettings shifted = width(12);
    shifted.shift = 5;
    std::string coloured;
    // Forty units in colours 31 to 37, each with a tab, and a reset every fourth unit, so folds
    // fall inside coloured text and after resets.
    for (int i = 0; i < 40; ++i)
        coloured += "\x1b[3" + std::to_string(i % 7 + 1) + "mab\tc" +
                    (i % 4 == 0 ? RESET : std::string("d "));
    std::string wide;
    for (int i = 0; i < 30; ++i)
        wide += "x\xe4\xb8\xad"
                "e\xcc\x81\t\xf0\x9f\x98\x80";
    struct Case {
        const char* name;
        LaSettings settings;
        std::string input;
    } const cases[] = {
        {"tabs", width(13), "a\tbc\tdef\tg\t\thij\tk\t" + std::string(30, 'x') + "\tend"},
        {"colours over rows", R, coloured},
        {"sequence open at a fold", R,
         std::string(19, 'x') + "\x1b[1;3" + std::string(25, 'y') + "\x1b[4mz"},
        {"wide and combining", u8, wide},
        {"margin and wide", J, wide},
        {"overstrike", width(9), "b\bbo\bol\bld\bd _\bu_\bn_\bd_\be_\br a\bab\bbc\bcd\bd"},
        {"-u backspaces", U, "abcdefgh\b\bij\bkl\b\bmnop"},
        {"carriage returns", width(7), "abcdef\rgh\r\x01ij\rklmnop\r"},
        {"shift kept", shifted, "0123456789abcdefghij\tklmnopqrstuvwxyz\t0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        la_setup(c.settings);
        std::vector<LaRow> walked = la_fold_walking(c.input);
        la_setup(c.settings);
        std::vector<LaRow> carried = la_fold_by_carry(c.input);
        // More than one row is required, so each case really folds.
        ASSERT_GT(walked.size(), 1u);
        ASSERT_EQ(walked.size(), carried.size());
        for (size_t i = 0; i < walked.size(); ++i) {
            EXPECT_EQ(carried[i].start, walked[i].start) << i;
            EXPECT_EQ(carried[i].text, walked[i].text) << i;
            EXPECT_EQ(carried[i].attrs, walked[i].attrs) << i;
        }
    }
}

TEST(LineAssembly, CarryNeedsTheSameMargin) {
    LaSettings s = width(20);
    la_setup(s);
    la_begin_line();
    la_put_margin(1, 0); // line 1, unmarked
    // The carry is saved with no status column. With the column switched on, la_begin_row_from
    // returns 1, and the row is still built with the new one-column margin.
    LaCarry carry = la_save_carry();
    opt_status_column = 1;
    la_begin_line();
    la_put_margin(1, 0); // line 1, unmarked
    EXPECT_EQ(la_begin_row_from(carry), 1);
    la_append_byte('x', 0);
    la_finish_line(1, 1);
    EXPECT_EQ(la_read_row().text, " x\n");
}

// Shifting a row away keeps what the colours of the next row need: the
// last reset and the SGR sequences after it, each once, in order.
TEST(LineAssembly, ShiftAllDropsSequencesThatNoLongerMatter) {
    LaSettings R = width(40);
    R.raw = 2;
    struct Case {
        std::string input;
        std::string kept;
    } const cases[] = {
        {"\x1b[1m\x1b[31mab\x1b[m\x1b[32mcd\x1b[32mef\x1b[4m", RESET + "\x1b[32m\x1b[4m"},
        {"\x1b[1mx\x1b[31my\x1b[1mz", "\x1b[31m\x1b[1m"},
        {"\x1b[1mx\x1b[0;33my", "\x1b[0;33m"},
        {"\x1b[1mx\x1b[33my\x1b[", "\x1b[1m\x1b[33m\x1b["}, // the open one stays
        {"\x1b[1mx\x1b[1;4my", "\x1b[1m\x1b[1;4m"},         // not the same sequence
    };
    // A repeated [32m is kept once, and an earlier [1m goes when the same [1m comes later. 0;33m
    // starts with a reset, so everything before it goes, while 1;4m is kept beside 1m as a
    // different sequence.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        la_setup(R);
        la_begin_line();
        la_put_margin(1, 0); // line 1, unmarked
        for (size_t i = 0; i < c.input.size(); ++i)
            la_append_byte(static_cast<unsigned char>(c.input[i]), 0);
        la_shift_all();
        EXPECT_EQ(la_read_row().text, c.kept);
    }
}
