// Reading rows forward and backward: both directions find the same rows
// over folded, chopped, shifted and squeezed text, CR LF and unfinished
// lines; a long line folds as a short one does, with the rows that walking
// it from its start makes; hostile input stays within the screen, within
// memory and within work linear in its length; the raw-line readers and
// the unread mark.
#include "display/display_hooks.h"
#include "display/line_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "assemble.h"
#include "base/os_services.h"
#include "base/process.h"
#include "commands/command_loop.h"
#include "display/line_assembly.h"
#include "display/plain_run.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "search/search.h"
#include "settings/option_table.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "text/charset.h"

namespace {

struct Row {
    FilePos start;
    std::string text;  // the row's bytes, newline cell left out
    std::string attrs; // one attribute byte per text byte
};

std::string show(const std::vector<Row>& rows) {
    std::string s;
    for (const Row& r : rows)
        s += std::to_string(r.start) + ": " + r.text + "\n";
    return s;
}

Row current_row(FilePos start) {
    Row row{start, "", ""};
    for (size_t i = 0;; i++) {
        LaCell cell = la_cell_at(i);
        if (cell.ch == 0) break;
        if (cell.ch == '\n' && cell.attr == 0) continue;
        row.text += static_cast<char>(cell.ch);
        row.attrs += static_cast<char>(cell.attr);
    }
    return row;
}

// Screen columns the row takes: escape sequences none, UTF-8 characters by
// their width.
long columns_of(const Row& row) {
    long cols = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(row.text.data());
    const unsigned char* end = p + row.text.size();
    while (p < end) {
        size_t at =
            static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(row.text.data()));
        if (static_cast<CharAttr>(row.attrs[at]) & CA_ANSI) {
            p++;
            continue;
        }
        int len = cs_utf8_active && *p >= 0x80 ? u8_length(*p) : 1;
        if (len > end - p) len = static_cast<int>(end - p);
        long c = len > 1 ? u8_decode(p) : *p;
        cols += len > 1 ? (cs_is_composing(c) ? 0 : cs_is_wide(c) ? 2 : 1) : 1;
        p += len;
    }
    return cols;
}

// The settings that change how rows fold.
struct Setting {
    const char* name;
    int width;
    int chop;
    int shift;
    int raw;         // --raw-control-chars
    int status;      // --status-column
    int numbers = 1; // --LINE-NUMBERS when 2
};

class LineReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_modules();
        screen_width = 80;
        screen_height = 25;
        horiz_shift = 0;
        pending_events = 0;
    }

    void open_text(const std::string& bytes) {
        in_close();
        std::string path = dir.write("f" + std::to_string(files++), bytes);
        cur_entry = filelist_insert(path.c_str(), nullptr);
        in_attach(open(path.c_str(), O_RDONLY), IN_SEEKABLE);
        size = static_cast<FilePos>(bytes.size());
    }

    // Rows from pos to the end; *end is where the last row ended.
    std::vector<Row> read_forward(FilePos pos, FilePos* end = nullptr, size_t limit = 1000000) {
        std::vector<Row> rows;
        while (rows.size() < limit) {
            FilePos next = lr_forward_row(pos);
            if (next == NO_POS) break;
            rows.push_back(current_row(pos));
            EXPECT_GT(next, pos) << "no progress at " << pos;
            if (next <= pos) break;
            pos = next;
        }
        if (end != nullptr) *end = pos;
        return rows;
    }

    // Rows before pos back to the start, returned in reading order.
    std::vector<Row> read_backward(FilePos pos, size_t limit = 1000000) {
        std::vector<Row> rows;
        while (rows.size() < limit) {
            FilePos start = lr_backward_row(pos);
            if (start == NO_POS) break;
            rows.push_back(current_row(start));
            EXPECT_LT(start, pos) << "no progress at " << pos;
            if (start >= pos) break;
            pos = start;
        }
        std::reverse(rows.begin(), rows.end());
        return rows;
    }

    void apply(const Setting& s, const char* charset) {
        LaSettings la;
        la.width = s.width;
        la.charset = charset;
        la.raw = s.raw;
        la.status = s.status;
        la.numbers = s.numbers;
        la.shift = s.shift;
        la_setup(la);
        opt_chop_long_lines = s.chop;
    }

    void expect_within_screen(const std::vector<Row>& rows) {
        for (const Row& r : rows)
            EXPECT_LE(columns_of(r), screen_width) << "row at " << r.start;
    }

    TempDir dir;
    int files = 0;
    FilePos size = 0;
};

// ---------------------------------------------------------------------------
// Both directions agree

std::string repeat(const std::string& unit, size_t n) {
    std::string s;
    while (s.size() < n)
        s += unit;
    s.resize(n);
    return s;
}

std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen() & 0xff);
    return s;
}

// Lines of every awkward length and content, joined by eol.
std::string mixed_lines(const std::string& eol) {
    const std::vector<std::string> lines = {"",
                                            "a",
                                            repeat("0123456789", 79),
                                            repeat("0123456789", 80),
                                            repeat("0123456789", 81),
                                            repeat("abcdefghij", 250),
                                            "",
                                            "",
                                            "",
                                            "tab\tin\tthe\tmiddle",
                                            repeat("x\t", 200),
                                            "bold b\bbo\bol\bld\bd and _\bu_\bn_\bd_\be_\br",
                                            "ctrl \x01\x02\x7f end",
                                            "\x1b[1mansi\x1b[m",
                                            "",
                                            repeat("wrap ", 400),
                                            "lone\rcr",
                                            "last"};
    std::string s;
    for (const std::string& l : lines)
        s += l + eol;
    return s;
}

// Lines of some tens of kilobytes, with their line ends at awkward places
// (multiples of 16 KiB, where the rows of a line were once cut): a newline
// there, a CR LF that starts there, a file end just after one.
constexpr FilePos LR_PIECE_SIZE = 16384;

std::string long_lines() {
    std::string s = repeat("long line ", 2 * LR_PIECE_SIZE + 777) + "\n";
    s += repeat("y", static_cast<size_t>(3 * LR_PIECE_SIZE) - s.size()) + "\n";   // newline at 3P
    s += repeat("z", static_cast<size_t>(4 * LR_PIECE_SIZE) - s.size()) + "\r\n"; // CR at 4P
    s += repeat("w\t", static_cast<size_t>(5 * LR_PIECE_SIZE) - s.size() + 1);    // ends at 5P + 1
    return s;
}

const Setting SETTINGS[] = {
    {"fold", 80, 0, 0, 0, 0},    {"fold narrow -J", 10, 0, 0, 0, 1}, {"chop", 80, 1, 0, 0, 0},
    {"shifted", 80, 0, 7, 0, 0}, {"fold -R", 80, 0, 0, 2, 0},
};

struct Fixture {
    const char* name;
    const char* charset;
    std::string bytes;
    bool long_lines = false; // lines of many kilobytes: too slow for narrow rows
};

std::vector<Fixture> fixtures() {
    return {
        {"lines", "ascii", mixed_lines("\n")},
        {"crlf", "ascii", mixed_lines("\r\n")},
        {"no final newline", "ascii", mixed_lines("\n") + repeat("no newline ", 260)},
        {"cr at the very end", "ascii", "abc\ndef\r"},
        {"long lines", "ascii", long_lines(), true},
        {"nul bytes", "ascii", std::string(2 * LR_PIECE_SIZE + 5, '\0'), true},
        {"random", "ascii", random_bytes(60000, 1)},
        {"utf-8 text", "utf-8",
         repeat("\xe4\xb8\xad\xe6\x96\x87 e\xcc\x81 ", 700) + "\n\xf0\x9f\x98\x80 wide\n" +
             repeat("\xe4\xb8\xad", 79) + "\n\xe4\xb8" + "a\xbf\xff\n" + repeat("q", 78) +
             "\xe4\xb8"},
        {"utf-8 random", "utf-8", random_bytes(60000, 2)},
    };
}

// One fixture per test, each read under every setting.
class AgreementTest : public LineReaderTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(AgreementTest, BackwardFindsTheRowsThatForwardMade) {
    const Fixture f = fixtures()[GetParam()];
    for (const Setting& s : SETTINGS) {
        if (f.long_lines && s.width < 80) continue;
        SCOPED_TRACE(s.name);
        apply(s, f.charset);
        open_text(f.bytes);
        FilePos end = NO_POS;
        std::vector<Row> forward = read_forward(0, &end);
        EXPECT_EQ(end, size);
        EXPECT_EQ(lr_forward_row(end), NO_POS);
        std::vector<Row> backward = read_backward(end);
        ASSERT_EQ(show(forward), show(backward));
        for (size_t i = 0; i < forward.size(); i++)
            ASSERT_EQ(forward[i].attrs, backward[i].attrs) << "row at " << forward[i].start;
        if (s.raw == 0) expect_within_screen(forward);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AgreementTest, ::testing::Range<size_t>(0, fixtures().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name;
                             for (char c : std::string(fixtures()[info.param].name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// With -s the blank row of a run is its first line going forward and its
// last going backward: the texts agree, the starts differ only inside runs
// of line ends.
TEST_F(LineReaderTest, SqueezedRowsAgreeInBothDirections) {
    opt_squeeze_blank_lines = 1;
    const std::string texts[] = {
        mixed_lines("\n"),
        mixed_lines("\r\n"),
        "\n\n\nstarts blank\n\n\nends blank\n\n\n",
        "a\n\n\r\n\n" + repeat("b", 200) + "\n\n\n\n\rprogress\r\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        open_text(text);
        FilePos end = NO_POS;
        std::vector<Row> forward = read_forward(0, &end);
        std::vector<Row> backward = read_backward(end);
        ASSERT_EQ(forward.size(), backward.size()) << show(forward) << "----\n" << show(backward);
        for (size_t i = 0; i < forward.size(); i++) {
            EXPECT_EQ(forward[i].text, backward[i].text);
            FilePos lo = std::min(forward[i].start, backward[i].start);
            FilePos hi = std::max(forward[i].start, backward[i].start);
            std::string between =
                text.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
            EXPECT_EQ(between.find_first_not_of("\r\n"), std::string::npos)
                << "rows at " << lo << ", " << hi;
        }
    }
}

// ---------------------------------------------------------------------------
// Folding, chopping, squeezing

TEST_F(LineReaderTest, LongLineFoldsAndComesBackRowByRow) {
    open_text(repeat("abcdefghij", 250) + "\nnext\n");
    std::vector<Row> rows = read_forward(0, nullptr, 4);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].start, 0);
    EXPECT_EQ(rows[1].start, 80);
    EXPECT_EQ(rows[2].start, 160);
    EXPECT_EQ(rows[3].start, 240);
    EXPECT_EQ(rows[1].text, repeat("abcdefghij", 80));
    EXPECT_EQ(rows[3].text, "abcdefghij");
    FilePos pos = 251;
    for (FilePos want : {240, 160, 80, 0}) {
        pos = lr_backward_row(pos);
        EXPECT_EQ(pos, want);
    }
    EXPECT_EQ(lr_backward_row(0), NO_POS);
}

TEST_F(LineReaderTest, ChoppedLineIsOneRowAndStopsQuitIfOneScreen) {
    open_text(repeat("abcdefghij", 250) + "\nnext\n");
    opt_chop_long_lines = 1;
    EXPECT_EQ(lr_chop_seen(), 0);
    EXPECT_EQ(lr_forward_row(0), 251);
    EXPECT_EQ(current_row(0).text, repeat("abcdefghij", 80));
    EXPECT_EQ(lr_chop_seen(), 1);
    lr_clear_chop_seen();
    EXPECT_EQ(lr_backward_row(251), 0);
    EXPECT_EQ(lr_chop_seen(), 1);
}

TEST_F(LineReaderTest, ShiftedRowsShowTheLineFromTheShift) {
    open_text("0123456789abcdefghij\nshort\n");
    horiz_shift = 10;
    EXPECT_EQ(lr_forward_row(0), 21);
    EXPECT_EQ(current_row(0).text, "abcdefghij");
    EXPECT_EQ(lr_forward_row(21), 27);
    EXPECT_EQ(current_row(21).text, "");
}

TEST_F(LineReaderTest, SqueezeShowsOneBlankRowForARun) {
    open_text("one\n\n\n\ntwo\n");
    opt_squeeze_blank_lines = 1;
    FilePos end = NO_POS;
    std::vector<Row> forward = read_forward(0, &end);
    EXPECT_EQ(show(forward), "0: one\n4: \n7: two\n");
    EXPECT_EQ(show(read_backward(end)), "0: one\n6: \n7: two\n");
}

TEST_F(LineReaderTest, CrLfShowsNoCrAndALoneCrShows) {
    open_text("abc\r\nx\ry\r\n\r\n");
    EXPECT_EQ(show(read_forward(0)), "0: abc\n5: x^My\n10: \n");
}

TEST_F(LineReaderTest, EndOfInputGivesTheNullRow) {
    open_text("abc\ndef");
    EXPECT_EQ(lr_forward_row(4), 7);
    EXPECT_EQ(current_row(4).text, "def");
    EXPECT_EQ(lr_forward_row(7), NO_POS);
    EXPECT_EQ(current_row(7).text, "~");
    EXPECT_EQ(lr_backward_row(7), 4);
    EXPECT_EQ(current_row(4).text, "def");
}

// At the end of the input an unfinished sequence that does not fit is
// shown once, on the next row, and not with the byte before it again.
TEST_F(LineReaderTest, UnfinishedSequenceAtTheEndContinuesOnTheNextRow) {
    cs_select_named("utf-8", 1);
    screen_width = 10;
    for (const std::string& end : {std::string(), std::string("\n")}) {
        SCOPED_TRACE(end.size());
        open_text("abcdef\xe4\xb8" + end);
        FilePos last = NO_POS;
        EXPECT_EQ(show(read_forward(0, &last)), "0: abcdef<E4>\n7: <B8>\n");
        EXPECT_EQ(last, size);
        EXPECT_EQ(show(read_backward(size)), "0: abcdef<E4>\n7: <B8>\n");
    }
}

TEST_F(LineReaderTest, InterruptGivesNoRow) {
    open_text("abc\ndef\n");
    pending_events = PENDING_INTERRUPT;
    EXPECT_EQ(lr_forward_row(0), NO_POS);
    EXPECT_EQ(lr_backward_row(8), NO_POS);
    EXPECT_EQ(current_row(0).text, "~");
}

// ---------------------------------------------------------------------------
// Long lines fold without cuts

// A line of 70 KB with tabs and colours that run from row to row: every row
// the reader makes, either way, is the row that walking the line from its
// start makes, and no row but the last is short.
TEST_F(LineReaderTest, LongLineRowsAreTheRowsOfTheWholeLine) {
    opt_raw_control_chars = 2;
    std::string line;
    for (int i = 0; line.size() < 70000; i++)
        line += (i % 3 == 0 ? "\x1b[3" + std::to_string(i % 7 + 1) + "m" : std::string()) + "word" +
                std::to_string(i) + (i % 5 == 0 ? "\t" : " ") + (i % 11 == 0 ? "\x1b[m" : "");
    open_text(line);
    LaSettings settings;
    settings.raw = 2;
    la_setup(settings);
    std::vector<LaRow> expected = la_fold(line);
    ASSERT_GT(expected.size(), 700u);
    la_init();

    std::vector<LaRow> forward;
    for (FilePos pos = 0; pos != size;) {
        FilePos next = lr_forward_row(pos);
        ASSERT_GT(next, pos);
        forward.push_back(la_read_row());
        forward.back().start = static_cast<size_t>(pos);
        pos = next;
    }
    ASSERT_EQ(forward.size(), expected.size());
    for (size_t i = 0; i < forward.size(); i++) {
        SCOPED_TRACE(i);
        ASSERT_EQ(forward[i].start, expected[i].start);
        ASSERT_EQ(forward[i].text, expected[i].text);
        ASSERT_EQ(forward[i].attrs, expected[i].attrs);
        if (i + 1 < forward.size()) {
            EXPECT_GT(forward[i].columns, 80 - 8); // short only by a tab that did not fit
        }
    }
    FilePos pos = size;
    for (size_t i = forward.size(); i-- > 0;) {
        SCOPED_TRACE(i);
        pos = lr_backward_row(pos);
        ASSERT_EQ(pos, static_cast<FilePos>(forward[i].start));
        ASSERT_EQ(la_read_row().text, forward[i].text);
    }
    EXPECT_EQ(lr_backward_row(0), NO_POS);
}

// Rows kept for a layout are not used under another: a narrower screen
// folds the same line again.
TEST_F(LineReaderTest, KeptRowsGoWhenTheLayoutChanges) {
    open_text(repeat("0123456789", 20000));
    std::vector<Row> wide = read_forward(0);
    EXPECT_EQ(wide.size(), 250u);
    screen_width = 70;
    std::vector<Row> narrow = read_backward(size);
    ASSERT_EQ(narrow.size(), 286u);
    EXPECT_EQ(narrow[1].start, 70);
    EXPECT_EQ(narrow[1].text, repeat("0123456789", 70));
}

// ---------------------------------------------------------------------------
// Hostile input: bounded width, memory and work

class HostileInputTest : public LineReaderTest {
  protected:
    // Reads n rows forward from pos and n backward from back_from; each row
    // must stay on the screen, the row arrays within memory (small unless
    // one row holds much of the input), and the work within a few times the
    // bytes of the input.
    void read_bounded(FilePos pos, FilePos back_from, int n, size_t memory = 65536) {
        uint64_t before = lr_bytes_examined();
        for (int i = 0; i < n && pos < size; i++) {
            FilePos next = lr_forward_row(pos);
            ASSERT_NE(next, NO_POS) << "at " << pos;
            expect_within_screen({current_row(pos)});
            pos = next;
        }
        for (int i = 0; i < n && back_from > 0; i++) {
            FilePos start = lr_backward_row(back_from);
            ASSERT_NE(start, NO_POS) << "before " << back_from;
            expect_within_screen({current_row(start)});
            back_from = start;
        }
        EXPECT_LE(lr_bytes_examined() - before,
                  4 * static_cast<uint64_t>(size) + 1024 * static_cast<uint64_t>(n));
        EXPECT_LT(la_capacity(), memory);
    }
};

constexpr size_t TEN_MB = 10 * 1024 * 1024;

// Every row of the line, forward and then backward: the work stays a small
// multiple of the line's length in each direction, where reading each row
// from the line's start would take it squared.
TEST_F(HostileInputTest, TenMegabyteLineWithoutNewline) {
    open_text(repeat("a line with no end\t", TEN_MB));
    uint64_t before = lr_bytes_examined();
    FilePos end = NO_POS;
    std::vector<Row> forward = read_forward(0, &end);
    EXPECT_EQ(end, size);
    EXPECT_LE(lr_bytes_examined() - before, 2 * TEN_MB);
    expect_within_screen(forward);
    lr_init(); // forward reading kept the rows; backward must find them itself
    before = lr_bytes_examined();
    std::vector<Row> backward = read_backward(size);
    EXPECT_LE(lr_bytes_examined() - before, 5 * TEN_MB);
    ASSERT_EQ(forward.size(), backward.size());
    for (size_t i = 0; i < forward.size(); i += 997)
        EXPECT_EQ(forward[i].text, backward[i].text) << i;
    EXPECT_LT(la_capacity(), 65536u);
    read_bounded(size / 2 + 3, size / 2 + 3, 30); // not a row start: a jump into the line
}

TEST_F(HostileInputTest, TenMegabyteLineChoppedIsReadOncePerRow) {
    open_text(repeat("a line with no end\t", TEN_MB) + "\nafter\n");
    opt_chop_long_lines = 1;
    uint64_t before = lr_bytes_examined();
    EXPECT_EQ(lr_forward_row(0), static_cast<FilePos>(TEN_MB + 1));
    EXPECT_LE(lr_bytes_examined() - before, TEN_MB + 1024);
    before = lr_bytes_examined();
    EXPECT_EQ(lr_backward_row(TEN_MB + 1), 0);
    EXPECT_LE(lr_bytes_examined() - before, TEN_MB + 1024);
    expect_within_screen({current_row(0)});
    EXPECT_LT(la_capacity(), 4096u);
}

TEST_F(HostileInputTest, FileOfNulBytes) {
    open_text(std::string(1 << 20, '\0'));
    read_bounded(0, size, 20);
    lr_forward_row(0);
    EXPECT_EQ(current_row(0).text, repeat("^@", 80));
}

TEST_F(HostileInputTest, RandomBytesInEitherCharset) {
    for (const char* charset : {"ascii", "utf-8"}) {
        SCOPED_TRACE(charset);
        cs_init();
        cs_select_named(charset, 1);
        open_text(random_bytes(1 << 20, 3));
        read_bounded(0, size, 200);
        read_bounded(size / 3, size / 3, 200);
    }
}

TEST_F(HostileInputTest, EscapeSequenceThatNeverEnds) {
    opt_raw_control_chars = 2;
    open_text("\x1b[" + std::string(1 << 20, '1'));
    // The sequence takes no column: the whole line is one row, held whole.
    size_t memory = 4 * static_cast<size_t>(size);
    read_bounded(0, size, 10, memory);
    read_bounded(size / 2, size / 2, 10, memory);
}

TEST_F(HostileInputTest, RawLineOfTenMegabytesTakesMemoryForThatLineOnly) {
    std::string line = repeat("raw\t", TEN_MB);
    open_text(line + "\nnext");
    const char* text = nullptr;
    size_t length = 0;
    EXPECT_EQ(lr_forward_raw(0, &text, &length), static_cast<FilePos>(TEN_MB + 1));
    ASSERT_EQ(length, TEN_MB);
    EXPECT_EQ(std::string(text, length), line);
    EXPECT_LE(la_capacity(), 2 * TEN_MB + 2);
    EXPECT_EQ(lr_backward_raw(TEN_MB + 1, &text, &length), 0);
    ASSERT_EQ(length, TEN_MB);
    EXPECT_EQ(std::string(text, length), line);
    EXPECT_LE(la_capacity(), 4 * TEN_MB + 4);
}

// A line longer than the largest buffer (a hole of zeros gigabytes long)
// comes in pieces of that buffer, both ways: memory stays bounded, and the
// pieces join up to the whole line.
TEST_F(HostileInputTest, RawLineLongerThanTheBufferComesInPieces) {
    const size_t piece = LA_MAX_CAPACITY - 1;
    const FilePos end = static_cast<FilePos>(2 * piece + 10);
    open_text(std::string(static_cast<size_t>(end), 'z') + "\nnext\n");
    const char* text = nullptr;
    size_t length = 0;
    FilePos pos = 0;
    std::vector<size_t> forward;
    while (pos < end) {
        pos = lr_forward_raw(pos, &text, &length);
        forward.push_back(length);
    }
    EXPECT_EQ(forward, (std::vector<size_t>{piece, piece, 10}));
    EXPECT_EQ(pos, end + 1);
    EXPECT_EQ(la_capacity(), LA_MAX_CAPACITY);
    std::vector<size_t> backward;
    for (pos = end + 1; pos > 0;) {
        pos = lr_backward_raw(pos, &text, &length);
        ASSERT_NE(pos, NO_POS);
        backward.push_back(length);
    }
    size_t total = 0;
    for (size_t n : backward) {
        EXPECT_LE(n, piece);
        total += n;
    }
    EXPECT_EQ(total, static_cast<size_t>(end));
    EXPECT_EQ(la_capacity(), LA_MAX_CAPACITY);
}

// ---------------------------------------------------------------------------
// Raw lines and the unread mark

TEST_F(LineReaderTest, ForwardRawLines) {
    open_text("first\r\n\nthird");
    struct Case {
        FilePos pos;
        FilePos next;
        std::string text;
    } const cases[] = {
        {0, 7, "first\r"}, {7, 8, ""},       {8, 13, "third"},
        {10, 13, "ird"},   {13, NO_POS, ""}, {NO_POS, NO_POS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        const char* text = nullptr;
        size_t length = 99;
        EXPECT_EQ(lr_forward_raw(c.pos, &text, &length), c.next);
        if (c.next != NO_POS) {
            EXPECT_EQ(std::string(text, length), c.text);
        }
    }
}

TEST_F(LineReaderTest, ForwardRawGrowsTheRowArraysForALongLine) {
    std::string line = repeat("0123456789", 5000);
    open_text(line.substr(0, 5000) + "\n");
    const char* text = nullptr;
    size_t length = 0;
    EXPECT_EQ(lr_forward_raw(0, &text, &length), 5001);
    EXPECT_EQ(length, 5000u);
    EXPECT_EQ(std::string(text, length), line.substr(0, 5000));
    EXPECT_EQ(la_capacity(), 8192u);
}

TEST_F(LineReaderTest, BackwardRawLines) {
    open_text("first\r\n\nthird");
    struct Case {
        FilePos pos;
        FilePos start;
        std::string text;
    } const cases[] = {
        {13, 8, "third"},  // the end of the input ends the line too
        {8, 7, ""},        // an empty line
        {7, 0, "first\r"}, // the CR of CR LF stays, as forward
        {3, 0, "fir"},     // from inside a line
        {0, NO_POS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        const char* text = nullptr;
        size_t length = 99;
        EXPECT_EQ(lr_backward_raw(c.pos, &text, &length), c.start);
        if (c.start != NO_POS) {
            EXPECT_EQ(std::string(text, length), c.text);
        }
    }
}

TEST_F(LineReaderTest, BackwardRawMovesWhatItHasWhenItGrows) {
    std::string line = random_bytes(3000, 4);
    std::replace(line.begin(), line.end(), '\n', 'n');
    open_text("before\n" + line + "\nafter");
    const char* text = nullptr;
    size_t length = 0;
    EXPECT_EQ(lr_backward_raw(7 + 3000 + 1, &text, &length), 7);
    EXPECT_EQ(std::string(text, length), line);
}

TEST_F(LineReaderTest, UnreadMarkCoversTheLineTextOnly) {
    open_text("\r\n\nhello\r\nworld");
    lr_mark_unread(0);
    EXPECT_EQ(unread_mark_start, 3);
    EXPECT_EQ(unread_mark_end, 8);
    lr_mark_unread(10);
    EXPECT_EQ(unread_mark_start, 10);
    EXPECT_EQ(unread_mark_end, 15);
}

// A fake search for the hooks: bytes 6 to 9 ("wo\xc3\xa4") are a match.
int highlights_6_to_10(FilePos start, FilePos end, int, int* found) {
    int hit = start < 10 && (end == NO_POS || end > 6);
    if (found != nullptr) *found = hit;
    return hit;
}

// The row reader hands each byte's match to assembly: a character is in the
// match colour when its first byte is, a UTF-8 character whole.
TEST_F(LineReaderTest, MatchesFromSearchColourTheirCharacters) {
    cs_select_named("utf-8", 1);
    open_text("hello wo\xc3\xa4rld\n");
    DisplayHooks hooks{};
    hooks.range_is_highlighted = highlights_6_to_10;
    display_set_hooks(hooks);
    lr_forward_row(0);
    Row row = current_row(0);
    display_set_hooks(DisplayHooks{});
    ASSERT_EQ(row.text, "hello wo\xc3\xa4rld");
    std::string marked;
    for (char a : row.attrs)
        marked += (static_cast<CharAttr>(a) & CA_MATCH) ? 'm' : '.';
    EXPECT_EQ(marked, "......mmmm...");
}

// With -J the status column of every row of the unread line is marked, and
// only there.
TEST_F(LineReaderTest, StatusColumnMarksTheUnreadLine) {
    open_text("one\ntwo\nthree\n");
    opt_status_column = 1;
    lr_mark_unread(4);
    const FilePos starts[] = {0, 4, 8};
    for (FilePos start : starts) {
        SCOPED_TRACE(start);
        lr_forward_row(start);
        Row row = current_row(start);
        ASSERT_FALSE(row.attrs.empty());
        EXPECT_EQ((static_cast<CharAttr>(row.attrs[0]) & CA_MATCH) != 0, start == 4);
    }
}

// ---------------------------------------------------------------------------
// Plain runs: the rows found by division are the rows of the walk

// A JSON-like run of plain bytes, n long.
std::string plain_run(size_t n) {
    return repeat("{\"id\":4711,\"name\":\"item\",\"ok\":true},", n);
}

// Long plain runs broken by every byte that changes a fold: overstrike, CR,
// tab, escape sequences (one left open), control bytes, invalid UTF-8, wide
// and combining characters; lines that end at and around block edges; a
// line exactly as long as rows of 80.
std::string hostile_plain_text() {
    const std::vector<std::string> breaks = {
        "a\bb", "_\bx", "\r",       "\r\n",         "\t",        "\x1b[31m", "\x1b[m", "\x1b[3",
        "\xff", "\xc3", "\x01\x7f", "\xe4\xb8\xad", "e\xcc\x81", "\xe4\xb8", "\n",     "\b"};
    std::string s;
    for (size_t i = 0; i < breaks.size(); i++)
        s += plain_run(1500 + 977 * i) + breaks[i];
    s += plain_run(3 * static_cast<size_t>(IN_BLOCK_SIZE) - 1 - s.size() % IN_BLOCK_SIZE) + "\n";
    s += plain_run(IN_BLOCK_SIZE) + "\n" + plain_run(80 * 40) + "\n" + plain_run(9000);
    return s;
}

// Plain runs under settings that change rows: margins, -R, UTF-8, narrow.
struct PlainSetting {
    const char* charset;
    Setting setting;
};

const PlainSetting PLAIN_SETTINGS[] = {
    {"ascii", {"fold", 80, 0, 0, 0, 0}},
    {"utf-8", {"utf-8", 80, 0, 0, 0, 0}},
    {"utf-8", {"-R", 80, 0, 0, 2, 0}},
    {"ascii", {"narrow -J", 7, 0, 0, 0, 1}},
    {"utf-8", {"-N", 80, 0, 0, 0, 0, 2}},
    {"ascii", {"-r", 80, 0, 0, 1, 0}},
    {"ascii", {"one column", 1, 0, 0, 0, 0}},
    {"ascii", {"-S", 80, 1, 0, 0, 0}},
    {"utf-8", {"-S -R shifted", 80, 1, 13, 2, 0}},
};

class PlainRunTest : public LineReaderTest {
  protected:
    void apply(const PlainSetting& s) { LineReaderTest::apply(s.setting, s.charset); }

    // A pipe of the bytes, read to its end through a spill file of a few
    // blocks, so that the rows are read back from it.
    void open_spilled_pipe(const std::string& bytes) {
        in_close();
        opt_auto_buffers = 1;
        in_set_spill_budget(4 * IN_BLOCK_SIZE);
        setenv("TMPDIR", dir.path().c_str(), 1);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        cur_entry = filelist_insert("-", nullptr);
        in_attach(fds[0], IN_STDIN);
        std::thread writer([&] {
            for (size_t done = 0; done < bytes.size();) {
                ssize_t n = write(fds[1], bytes.data() + done, bytes.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            close(fds[1]);
        });
        EXPECT_EQ(in_seek_end(), 0);
        writer.join();
        size = static_cast<FilePos>(bytes.size());
        ASSERT_EQ(in_length(), size);
    }

    // The row at pos either way and the start of the row after it.
    struct Probe {
        FilePos next;
        Row row;
    };
    Probe forward_at(FilePos pos, int arithmetic) {
        lr_init();
        lr_set_arithmetic(arithmetic);
        FilePos next = lr_forward_row(pos);
        return {next, current_row(pos)};
    }
    Probe backward_at(FilePos pos, int arithmetic) {
        lr_init();
        lr_set_arithmetic(arithmetic);
        FilePos start = lr_backward_row(pos);
        return {start, current_row(start)};
    }

    // Every row forward and backward, and rows at positions spread over the
    // input read with nothing kept, are the same by division as by walking.
    void expect_arithmetic_agrees() {
        lr_init();
        lr_set_arithmetic(0);
        FilePos end = NO_POS;
        std::vector<Row> walked = read_forward(0, &end);
        ASSERT_EQ(end, size);
        lr_init();
        std::vector<Row> forward = read_forward(0);
        lr_init();
        std::vector<Row> backward = read_backward(end);
        ASSERT_EQ(show(walked), show(forward));
        ASSERT_EQ(show(walked), show(backward));
        for (size_t i = 0; i < walked.size(); i++) {
            ASSERT_EQ(walked[i].attrs, forward[i].attrs) << "row at " << walked[i].start;
            ASSERT_EQ(walked[i].attrs, backward[i].attrs) << "row at " << walked[i].start;
        }
        for (FilePos pos = 1; pos < size; pos += 4099) {
            SCOPED_TRACE(pos);
            Probe fw = forward_at(pos, 0), fa = forward_at(pos, 1);
            ASSERT_EQ(fw.next, fa.next);
            ASSERT_EQ(fw.row.text, fa.row.text);
            ASSERT_EQ(fw.row.attrs, fa.row.attrs);
            Probe bw = backward_at(pos, 0), ba = backward_at(pos, 1);
            ASSERT_EQ(bw.next, ba.next);
            ASSERT_EQ(bw.row.text, ba.row.text);
            ASSERT_EQ(bw.row.attrs, ba.row.attrs);
        }
    }
};

TEST_F(PlainRunTest, DivisionGivesTheRowsOfTheWalkOnHostileText) {
    for (const PlainSetting& s : PLAIN_SETTINGS) {
        SCOPED_TRACE(s.setting.name);
        apply(s);
        open_text(hostile_plain_text());
        expect_arithmetic_agrees();
    }
}

// Matches spread over the text (7 bytes in every 1000) are coloured as the
// walk colours them, however the rows around them are put together.
TEST_F(PlainRunTest, HighlightsSpreadOverHostileTextAreThoseOfTheWalk) {
    DisplayHooks hooks{};
    hooks.range_is_highlighted = [](FilePos start, FilePos end, int, int* found) {
        *found = end - start >= 1000;
        for (FilePos pos = start; pos < end && !*found; pos++)
            *found = pos % 1000 >= 10 && pos % 1000 < 17;
        return *found;
    };
    display_set_hooks(hooks);
    for (const PlainSetting& s : {PLAIN_SETTINGS[0], PLAIN_SETTINGS[2]}) {
        SCOPED_TRACE(s.setting.name);
        apply(s);
        open_text(hostile_plain_text());
        expect_arithmetic_agrees();
    }
    display_set_hooks(DisplayHooks{});
}

// The same line read back through the spill file of a pipe.
TEST_F(PlainRunTest, DivisionGivesTheRowsOfTheWalkOverASpilledPipe) {
    apply(PLAIN_SETTINGS[2]);
    open_spilled_pipe(plain_run(20 * IN_BLOCK_SIZE) + "\t" + hostile_plain_text());
    expect_arithmetic_agrees();
    EXPECT_GT(in_blocks_in_memory(), 0);
    EXPECT_LE(in_blocks_in_memory(), 8);
}

// A match highlighted in a long plain line colours its bytes, as the walk
// would: highlights change no width.
TEST_F(PlainRunTest, HighlightsInAPlainLineAreThoseOfTheWalk) {
    DisplayHooks hooks{};
    hooks.range_is_highlighted = [](FilePos start, FilePos end, int, int* found) {
        *found = start < 50010 && end > 50000;
        return *found;
    };
    display_set_hooks(hooks);
    open_text(plain_run(100000));
    Probe walked = backward_at(50070, 0);
    Probe divided = backward_at(50070, 1);
    display_set_hooks(DisplayHooks{});
    EXPECT_EQ(divided.next, 50000);
    EXPECT_EQ(walked.row.attrs, divided.row.attrs);
    EXPECT_NE(divided.row.attrs.find(static_cast<char>(CA_MATCH)), std::string::npos);
}

// An 8 MiB line of plain bytes: the last rows and the rows before them come
// by division, the bytes assembled being those of the rows shown, not of
// the line; the text of each row is the line's own at that offset.
TEST_F(PlainRunTest, EndOfAHugePlainLineIsFoundWithoutWalkingIt) {
    const std::string line = plain_run(size_t{8} << 20);
    open_text(line);
    uint64_t before = lr_bytes_assembled();
    FilePos pos = size;
    for (int i = 0; i < 30; i++) {
        FilePos start = lr_backward_row(pos);
        ASSERT_EQ(start, (size - 1) / 80 * 80 - 80 * i);
        ASSERT_EQ(current_row(start).text,
                  line.substr(static_cast<size_t>(start),
                              static_cast<size_t>(std::min<FilePos>(80, size - start))));
        pos = start;
    }
    EXPECT_LE(lr_bytes_assembled() - before, 30u * 2 * 90);
    EXPECT_GE(pr_bytes_scanned(), static_cast<uint64_t>(size) - 1);
    before = lr_bytes_assembled();
    // A jump into the line: its row starts there, in the state the bytes
    // before leave, which the walk from the row start before it gives.
    FilePos middle = size / 2 + 3;
    EXPECT_EQ(lr_forward_row(middle), middle + 80);
    EXPECT_EQ(current_row(middle).text, line.substr(static_cast<size_t>(middle), 80));
    EXPECT_LE(lr_bytes_assembled() - before, 3u * 90);
}

// Ctrl-C while the class of a huge line is looked at gives no row, and the
// next try, without it, does.
TEST_F(PlainRunTest, InterruptStopsTheScan) {
    open_text(plain_run(size_t{4} << 20));
    pending_events = PENDING_INTERRUPT;
    EXPECT_EQ(lr_backward_row(size), NO_POS);
    pending_events = 0;
    EXPECT_EQ(lr_backward_row(size), (size - 1) / 80 * 80);
}

} // namespace
