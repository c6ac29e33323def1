// The columns jorp counts agree with what a terminal draws (libvterm), so
// rows never overflow or fall short. libvterm's tables are older than
// jorp's; the differences are listed in tools/unicode/README.md and are the
// only ones allowed here.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "assemble.h"
#include "support/vterm_screen.h"

namespace {

// A three-row terminal to measure in.
class Terminal : public VtermScreen {
  public:
    explicit Terminal(int columns) : VtermScreen(3, columns) {}

    // Clears the screen and writes bytes from the top left corner.
    void draw(const std::string& bytes) { write("\x1b[H\x1b[2J" + bytes); }
    int column() { return cursor_col(); }
    int row() { return cursor_row(); }
};

std::string without_newline(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string utf8_of(long c) {
    unsigned char buffer[8];
    unsigned char* p = buffer;
    u8_encode(c, &p);
    return std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(p - buffer));
}

LaSettings utf8_screen(int columns) {
    LaSettings s;
    s.width = columns;
    s.charset = "utf-8";
    return s;
}

struct Piece {
    const char* name;
    std::string bytes;
};

// ASCII, CJK, emoji, combining accents, zero-width and format characters,
// tabs, control bytes and invalid UTF-8.
const std::vector<Piece>& fixture() {
    static const std::vector<Piece> pieces = {
        {"ASCII", "Az~"},
        {"CJK ideograph", "\xe4\xb8\xad"},
        {"Hangul syllable", "\xed\x95\x9c"},
        {"hiragana", "\xe3\x81\x82"},
        {"fullwidth letter", "\xef\xbc\xa1"},
        {"ideographic space", "\xe3\x80\x80"},
        {"emoji", "\xf0\x9f\x98\x80"},
        {"party popper", "\xf0\x9f\x8e\x89"},
        {"watch", "\xe2\x8c\x9a"},
        {"heart (narrow)", "\xe2\x9d\xa4"},
        {"e and combining acute", "e\xcc\x81"},
        {"enclosing circle", "x\xe2\x83\x9d"},
        {"variation selector", "\xe2\x9d\xa4\xef\xb8\x8f"},
        {"two accents", "a\xcc\x88\xcc\xa3"},
        {"soft hyphen", "\xc2\xad"},
        {"zero width space", "\xe2\x80\x8b"},
        {"zero width joiner", "\xe2\x80\x8d"},
        {"byte order mark", "\xef\xbb\xbf"},
        {"word joiner", "\xe2\x81\xa0"},
        {"right-to-left mark", "\xe2\x80\x8f"},
        {"line separator", "\xe2\x80\xa8"},
        {"private use", "\xee\x80\x80"},
        {"unassigned", "\xf0\xb0\x80\x80\xf3\xa0\x80\x80"},
        {"tab", "\t"},
        {"tab after text", "abc\t"},
        {"control", "\x01"},
        {"delete", "\x7f"},
        {"escape", "\x1b"},
        {"C1 control", "\xc2\x9b"},
        {"invalid byte", "\xff"},
        {"stray continuation", "\x80"},
        {"cut sequence", "\xe4\xb8z"},
        {"overlong", "\xc0\xaf"},
        {"surrogate", "\xed\xa0\x80"},
        {"beyond Unicode", "\xf4\x90\x80\x80"},
        {"Latin letters", "\xc3\xa9\xc3\x9f\xc5\x93"},
        {"Arabic lam-alef", "\xd9\x84\xd8\xa7"},
        {"Greek and Cyrillic", "\xce\xbb\xd0\x96"},
        {"Thai with vowel mark", "\xe0\xb8\x81\xe0\xb8\xb4"},
        {"Devanagari with virama", "\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7"},
    };
    return pieces;
}

// The code point's Unicode version, from the data the tables came from.
class UnicodeAges {
  public:
    UnicodeAges() : age_(0x110000, 0) {
        std::ifstream in("/usr/share/unicode/DerivedAge.txt");
        std::regex line(R"(^([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*(\d+)\.(\d+))");
        std::string text;
        while (std::getline(in, text)) {
            std::smatch m;
            if (!std::regex_search(text, m, line)) continue;
            long first = std::stol(m[1], nullptr, 16);
            long last = m[2].matched ? std::stol(m[2], nullptr, 16) : first;
            int version = std::stoi(m[3]) * 10 + std::stoi(m[4]);
            for (long c = first; c <= last; ++c)
                age_[static_cast<size_t>(c)] = version;
        }
    }
    bool loaded() const { return age_['A'] != 0; }
    int operator[](long c) const { return age_[static_cast<size_t>(c)]; }

  private:
    std::vector<int> age_;
};

struct Exception {
    long first, last;
    int jorp, vterm;
};

// Characters whose width jorp takes from Unicode 15 while libvterm 0.1.4
// keeps an older or different view (see tools/unicode/README.md).
const Exception EXCEPTIONS[] = {
    {0x0600, 0x0603, 1, 0},   {0x06DD, 0x06DE, 1, 0},   {0x070F, 0x070F, 1, 0},
    {0x1160, 0x11FF, 1, 0},   {0x1734, 0x1734, 1, 0},   {0x1885, 0x1886, 0, 1},
    {0x1A1B, 0x1A1B, 0, 1},   {0xA802, 0xA802, 0, 1},   {0x302A, 0x302D, 0, 2},
    {0x3099, 0x309A, 0, 2},   {0x3248, 0x324F, 1, 2},   {0x4DC0, 0x4DFF, 1, 2},
    {0x1F93B, 0x1F93B, 1, 2}, {0x1F946, 0x1F946, 1, 2},
};

bool is_exception(long c, int jorp, int vterm, const UnicodeAges& age) {
    // Marks newer than Unicode 5.0 and wide characters newer than 9.0 are
    // unknown to libvterm, which draws them one column wide.
    if (jorp == 0 && vterm == 1 && age[c] > 50) return true;
    if (jorp == 2 && vterm == 1 && age[c] >= 100) return true;
    for (const Exception& e : EXCEPTIONS)
        if (c >= e.first && c <= e.last) return jorp == e.jorp && vterm == e.vterm;
    return false;
}

} // namespace

TEST(Widths, EachCharacterTakesTheColumnsTheTerminalDraws) {
    la_setup(utf8_screen(300));
    Terminal term(300);
    for (const Piece& piece : fixture()) {
        SCOPED_TRACE(piece.name);
        LaRow row = la_assemble("." + piece.bytes);
        ASSERT_EQ(row.more, 0);
        term.draw(without_newline(row.text));
        EXPECT_EQ(term.column(), row.columns);
    }
}

TEST(Widths, FoldedRowsFillTheScreenWithoutOverflow) {
    std::string line;
    for (const Piece& piece : fixture())
        line += piece.bytes;
    for (int columns : {10, 13, 20, 31}) {
        SCOPED_TRACE(columns);
        la_setup(utf8_screen(columns));
        std::vector<LaRow> rows = la_fold(line);
        Terminal term(columns);
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            const LaRow& row = rows[i];
            ASSERT_LE(row.columns, columns);
            term.draw(without_newline(row.text));
            if (row.columns < columns) {
                EXPECT_EQ(term.row(), 0);
                EXPECT_EQ(term.column(), row.columns);
            } else {
                // A full row leaves the terminal waiting to wrap: the next
                // character goes to the start of the next row.
                term.write("X");
                EXPECT_EQ(term.column(), 1);
                EXPECT_EQ(term.row(), 1);
            }
        }
    }
}

TEST(Widths, EveryPrintableCodePointAgreesWithTheTerminal) {
    UnicodeAges age;
    ASSERT_TRUE(age.loaded()) << "needs /usr/share/unicode/DerivedAge.txt (unicode-data)";
    cs_init();
    cs_select_named("utf-8", 1);
    Terminal term(8);
    int differences = 0;
    for (long c = 0x20; c < 0x110000; ++c) {
        if (cs_is_unprintable(c)) continue;
        int jorp = la_char_width(c, 0);
        term.write("\ra" + utf8_of(c));
        int vterm = term.column() - 1;
        if (jorp == vterm || is_exception(c, jorp, vterm, age)) continue;
        if (++differences <= 20)
            ADD_FAILURE() << std::hex << "U+" << c << ": jorp " << jorp << ", libvterm " << vterm;
    }
    EXPECT_EQ(differences, 0);
}
