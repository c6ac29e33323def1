// The line scan: which lines match, whether blocks of lines are skipped in
// one call or lines are read one by one (candidates that span lines, lines
// needing conversion, patterns that look past a line's edges), the end and
// line limits, and the line-number hints it leaves.
#include "search/scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "display/line_assembly.h"
#include "display/line_numbers.h"
#include "search/hilite.h"
#include "search/ranges.h"
#include "search/search.h"
#include "search_screen.h"
#include "settings/option_table.h"
#include "text/charset.h"

namespace {

// An input, a pattern with its search flags and options, and (forward)
// the numbers of the lines that match; none given: every line of a
// 20000-line input.
struct ScanCase {
    const char* name;
    std::string text;
    const char* pattern;
    int flags;
    int ignore_case;
    int raw_control; // -r
    std::vector<int> lines;
};

class Scan : public SearchScreen {
  protected:
    void load(const ScanCase& c) {
        close_current();
        add_file(c.text);
        opt_ignore_case = c.ignore_case;
        opt_raw_control_chars = c.raw_control;
        ASSERT_EQ(search_pattern_install(&search_pattern, c.pattern, c.flags), 0);
    }

    // The 1-based numbers of the lines that match, forward from the start.
    std::vector<int> matching_lines(const std::string& text, int flags) {
        std::vector<FilePos> starts{0};
        for (size_t i = 0; i < text.size(); i++)
            if (text[i] == '\n') starts.push_back(static_cast<FilePos>(i) + 1);
        std::vector<int> found;
        FilePos pos = 0;
        for (;;) {
            FilePos line = NO_POS;
            if (search_scan_lines(pos, NO_POS, SEARCH_FORWARD | flags, 1, -1, &line, &pos) != 0)
                return found;
            int n = 0;
            while (n < static_cast<int>(starts.size()) && starts[static_cast<size_t>(n)] <= line)
                n++;
            found.push_back(n); // pos is past it already
        }
    }
};

std::string filler(int lines) {
    std::string text;
    for (int i = 0; i < lines; i++)
        text += "2026-12-12 20:00:00 INFO request " + std::to_string(i) + " served\n";
    return text;
}

} // namespace

TEST_F(Scan, MatchingLinesWhateverTheWayTheyAreFound) {
    const std::string big = filler(20000); // several blocks
    const ScanCase cases[] = {
        {"a candidate across lines is no match", "a\nb\na b\n", "a\\s+b", 0, 0, 0, {3}},
        {"^ at each line start", "xb\nb\ncb\n", "^b", 0, 0, 0, {2}},
        {"$ at each line end", "ab\na\n", "a$", 0, 0, 0, {2}},
        {"a final CR dropped", "x\r\nyx\r\nxy\r\n", "x$", 0, 0, 0, {1, 2}},
        {"overstruck among plain lines", "name\nn\bna\bam\bme\be\nnone\n", "name", 0, 0, 0, {1, 2}},
        {"case ignored for a lower-case pattern", "ERROR\nx\nerror\n", "error", 0, 1, 0, {1, 3}},
        {"literal text", "a.c\nabc\n", "a.c", SEARCH_NO_REGEX, 0, 0, {1}},
        {"lookbehind tested line by line", "ab\nb\n", "(?<!a)b", 0, 0, 0, {2}},
        {"negative lookahead at a line end", "a\nab\n", "a(?!\\s)", 0, 0, 0, {1, 2}},
        {"possessive run to a line end", "a  \nb\n", "a\\s*+$", 0, 0, 0, {1}},
        {"colour sequence skipped under -r 2", "a\x1b[1mb\nab\n", "ab", 0, 0, 2, {1, 2}},
        {"no final newline", "x\nneedle", "needle", 0, 0, 0, {2}},
        {"non-matching lines", "a\nb\na\n", "a", SEARCH_NON_MATCHING, 0, 0, {2}},
        {"far into a big file",
         big + "needle\n" + big + "needle\n",
         "needle",
         0,
         0,
         0,
         {20001, 40002}},
        {"every line of a big file", big, "served$", 0, 0, 0, {}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        load(c);
        std::vector<int> lines = matching_lines(c.text, c.flags);
        if (c.lines.empty()) {
            EXPECT_EQ(lines.size(), 20000u);
        } else {
            EXPECT_EQ(lines, c.lines);
        }
    }
}

TEST_F(Scan, StopsAtTheEndAndAfterTheLineLimit) {
    add_file("a\nb\nhit\n");
    ASSERT_EQ(search_pattern_install(&search_pattern, "hit", SEARCH_FORWARD), 0);
    FilePos reached = NO_POS;
    EXPECT_EQ(search_scan_lines(0, 4, SEARCH_FORWARD, 1, -1, nullptr, &reached), 1);
    EXPECT_EQ(reached, 4);
    EXPECT_EQ(search_scan_lines(0, NO_POS, SEARCH_FORWARD, 1, 2, nullptr, &reached), 1);
    EXPECT_EQ(reached, 4);
    FilePos found = NO_POS;
    EXPECT_EQ(search_scan_lines(0, 5, SEARCH_FORWARD, 1, -1, &found, &reached), 0)
        << "the line starts before the end";
    EXPECT_EQ(found, 4);
    EXPECT_EQ(search_scan_lines(8, NO_POS, SEARCH_BACKWARD, 1, -1, &found, &reached), 0);
    EXPECT_EQ(found, 4);
}

TEST_F(Scan, LeavesLineNumberHintsAlongTheWay) {
    std::string text = filler(5000) + "needle\n";
    add_file(text);
    for (const char* pattern : {"needle", "(?<!x)needle"}) { // by blocks, line by line
        SCOPED_TRACE(pattern);
        ASSERT_EQ(search_pattern_install(&search_pattern, pattern, SEARCH_FORWARD), 0);
        ln_cache_reset();
        FilePos found = NO_POS;
        ASSERT_EQ(search_scan_lines(0, NO_POS, SEARCH_FORWARD, 1, -1, &found, nullptr), 0);
        std::vector<LnPoint> points = ln_cache_points();
        EXPECT_GT(points.size(), 1u);
        for (const LnPoint& p : points) {
            SCOPED_TRACE(p.line);
            size_t at = static_cast<size_t>(p.pos);
            EXPECT_TRUE(at == 0 || text[at - 1] == '\n') << "a hint names a line start";
            EXPECT_EQ(std::count(text.begin(), text.begin() + p.pos, '\n') + 1, p.line);
        }
    }
}

// Backward, lines skipped by blocks against lines read one by one (a line
// limit turns the blocks off) on inputs made to trip the block path: lines
// needing conversion, a final line without a newline, lines longer than a
// first chunk, lines across many chunks. Both must find, line for line,
// what the forward scan finds, in the reverse order; the line-number hints
// left on the way must be right.
TEST_F(Scan, BackwardByBlocksFindsWhatTheLineByLineScanFinds) {
    const std::string big = filler(20000);
    const std::string long_line = std::string(40000, 'x') + "needle" + std::string(30000, 'y');
    const ScanCase cases[] = {
        {"overstrike, CR, tab and escape lines",
         big + "n\bne\bee\bedle\r\nneedle\tx\n" + big,
         "needle",
         0,
         0,
         0,
         {}},
        {"colour sequence under -r 2", "a\x1b[1mb\nab\n" + big + "a\x1b[1mb\n", "ab", 0, 0, 2, {}},
        {"invalid UTF-8 and wide and combining characters",
         big + "caf\xc3\xa9\n\xff\xfe needle\n\xe4\xb8\xad needle e\xcc\x81\n" + big,
         "needle",
         0,
         0,
         0,
         {}},
        {"case ignored", big + "NEEDLE\n" + big + "needle\n", "needle", 0, 1, 0, {}},
        {"a candidate across lines", "a\nb\n" + big + "a b\na\nb\n", "a\\s+b", 0, 0, 0, {}},
        {"^ and $ at line edges", big + "xb\nb\ncb\n" + big + "b\n", "^b$", 0, 0, 0, {}},
        {"literal text", big + "a.c\nabc\n" + big + "a.c", "a.c", SEARCH_NO_REGEX, 0, 0, {}},
        {"no final newline", big + "needle\n" + big + "needle", "needle", 0, 0, 0, {}},
        {"no final newline, no match in it",
         big + "needle\n" + big + "tail",
         "needle",
         0,
         0,
         0,
         {}},
        {"lines longer than a chunk",
         long_line + "\n" + big + long_line + "\n" + long_line,
         "needle",
         0,
         0,
         0,
         {}},
        {"every line matches", filler(3000), "served$", 0, 0, 0, {}},
        {"nothing matches", big, "nowhere", 0, 0, 0, {}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        load(c);
        opt_line_numbers = 1;
        std::vector<FilePos> forward;
        for (int n : matching_lines(c.text, c.flags))
            forward.insert(forward.begin(), n);
        for (int line_limit : {-1, 1 << 30}) {
            SCOPED_TRACE(line_limit < 0 ? "by blocks" : "line by line");
            ln_cache_reset();
            std::vector<FilePos> backward;
            FilePos pos = static_cast<FilePos>(c.text.size());
            for (FilePos line = NO_POS; search_scan_lines(pos, NO_POS, SEARCH_BACKWARD | c.flags, 1,
                                                          line_limit, &line, &pos) == 0;)
                backward.push_back(std::count(c.text.begin(), c.text.begin() + line, '\n') + 1);
            EXPECT_EQ(backward, forward);
            // The end of an input without a final newline counts as a line
            // after the last by the line numbers' own rule: not a hint.
            for (const LnPoint& p : ln_cache_points()) {
                if (p.pos == static_cast<FilePos>(c.text.size())) continue;
                ASSERT_EQ(std::count(c.text.begin(), c.text.begin() + p.pos, '\n') + 1, p.line)
                    << "hint at " << p.pos;
            }
        }
    }
}

// Lines longer than the window (4096 bytes here, overlapping by 512) are
// searched a window at a time: a match across a window's edge is found
// whole, ^ and $ match only at the line's own start and end, the matches
// collected for highlighting lie at their bytes, backward the long line is
// found as forward, and no more than a window is held at a time.
TEST_F(Scan, LongLinesAreSearchedThroughAWindow) {
    search_scan_set_window(4096, 512);
    auto long_line = [](size_t length, std::vector<std::pair<size_t, std::string>> marks) {
        std::string line;
        while (line.size() < length)
            line += "abcdefghij";
        line.resize(length);
        for (const auto& [at, text] : marks)
            line.replace(at, text.size(), text);
        return line + "\n";
    };
    const std::string lines[] = {
        "short\n",
        long_line(20000, {{4093, "NEEDLE"}}),               // across the first window's edge
        long_line(20000, {{3584, "START"}, {4093, "END"}}), // at a window's start and end
        long_line(20000, {{0, "START"}, {19997, "END"}}),
        "last\n",
    };
    std::string text;
    for (const std::string& line : lines)
        text += line;
    add_file(text);
    // Each by blocks of lines and line by line (a lookbehind).
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"NEEDLE", {2}}, {"(?<!#)NEEDLE", {2}}, {"^START", {4}}, {"(?<!#)^START", {4}},
        {"END$", {4}},   {"(?<!#)END$", {4}},   {"ENDL", {}}};
    for (const auto& [pattern, want] : cases) {
        SCOPED_TRACE(pattern);
        ASSERT_EQ(search_pattern_install(&search_pattern, pattern, SEARCH_FORWARD), 0);
        EXPECT_EQ(matching_lines(text, 0), want);
        FilePos found = NO_POS;
        int missing = search_scan_lines(static_cast<FilePos>(text.size()), NO_POS, SEARCH_BACKWARD,
                                        1, -1, &found, nullptr);
        if (want.empty()) {
            EXPECT_EQ(missing, 1);
            continue;
        }
        ASSERT_EQ(missing, 0);
        EXPECT_EQ(found, static_cast<FilePos>(text.find(lines[want[0] - 1])));
    }
    ASSERT_EQ(search_pattern_install(&search_pattern, "NEEDLE", SEARCH_FORWARD), 0);
    hilite_list_clear();
    search_scan_lines(0, NO_POS, SEARCH_FORWARD | SEARCH_COLLECT_ALL, 1, -1, nullptr, nullptr);
    FilePos needle = static_cast<FilePos>(text.find("NEEDLE"));
    int seen = 0;
    EXPECT_TRUE(range_is_highlighted(needle, needle + 6, 0, &seen));
    EXPECT_FALSE(range_is_highlighted(needle - 3, needle, 0, &seen));
    EXPECT_FALSE(range_is_highlighted(needle + 6, needle + 9, 0, &seen));
    EXPECT_LE(la_capacity(), 8192u) << "a window of the line in memory, not the line";
}

// Stretches that the conversion would only copy are matched where they
// lie; every other one is converted first. On lines made to trip that
// choice (overstrike, a final CR, escape sequences with and without -r 2,
// invalid UTF-8, wide and combining characters), each with its mark
// before, across and after the first window's edge, matching in place
// must find what converting every stretch finds: the line forward and
// backward, the first match's position, and the highlights. In the last
// case only the second window needs converting: a choice made once per
// line would miss the match there.
TEST_F(Scan, MatchingInPlaceFindsWhatConvertingFinds) {
    constexpr size_t WINDOW = 4096;
    search_scan_set_window(WINDOW, 512);
    struct Case {
        const char* name;
        bool utf8;
        int raw_control; // -r
        int ignore_case;
        const char* pattern;
        std::string mark;
        std::string tail; // ends the long line
        bool found;
    };
    const Case cases[] = {
        {"plain", false, 0, 0, "NEEDLE", "NEEDLE", "", true},
        {"overstruck", false, 0, 0, "NEEDLE", "N\bNE\bEE\bED\bDL\bLE\bE", "", true},
        {"underlined, tabs", false, 0, 0, "NE\tDLE", "_\bN_\bE\t_\bD_\bL_\bE", "", true},
        {"CR at the line's end", false, 0, 0, "NEEDLE|hij$", "NEEDLE", "\r", true},
        {"CR inside the line", false, 0, 0, "NE\\rEDLE", "NE\rEDLE", "", true},
        {"colour sequences under -r 2", false, 2, 0, "NEEDLE", "\x1b[1mNEE\x1b[0mDLE", "", true},
        {"colour sequences kept", false, 0, 0, "NEE.\\[0mDLE", "\x1b[1mNEE\x1b[0mDLE", "", true},
        {"U+009B under -r 2", true, 2, 0, "NEEDLE",
         "NEE\xc2\x9b"
         "1mDLE",
         "", true},
        {"invalid UTF-8, case ignored", true, 0, 1, "needle", "\xff\xe9NEEDLE\xc3", "", true},
        {"invalid UTF-8 inside the match", true, 0, 0, "NEE.DLE",
         "NEE\xe9"
         "DLE",
         "", true},
        {"wide characters", true, 0, 1, "\xe4\xb8\xad.needle",
         "\xe4\xb8\xad\xe6\x96\x87NEEDLE\xe4\xb8\xad", "", true},
        {"a match that ends inside a character", true, 0, 0, "N\\xe6", "\xe4\xb8\xadN\xe6\x96\x87",
         "", true},
        {"a match that starts inside a character", true, 0, 0, "\\x96\\x87.",
         "\xe4\xb8\xadN\xe6\x96\x87", "", true},
        {"combining characters", true, 0, 1, "e\xcc\x81.*needle", "e\xcc\x81NEEDLE", "", true},
        {"Latin-1 bytes", false, 0, 1, "\xe9needle", "\xe9NEEDLE\xff", "", true},
        {"no match", false, 0, 0, "NEEDLE", "NEEDL\bX", "", false},
    };
    // Small windows, and one window of the size that is read in several
    // pieces, with the mark in a later piece of the second window.
    struct Round {
        size_t window, overlap, length;
        std::vector<size_t> places;
    };
    const Round rounds[] = {
        {WINDOW, 512, 20000, {1000, WINDOW - 3, 2 * WINDOW - 200}},
        {size_t{1} << 20, size_t{64} << 10, size_t{5} << 19, {(size_t{3} << 19) + 1000}},
    };
    for (const Round& round : rounds)
        for (const Case& c : cases) {
            for (size_t place : round.places) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(place));
                search_scan_set_window(round.window, round.overlap);
                close_current();
                cs_select_named(c.utf8 ? "utf-8" : "latin1", 1);
                cs_utf8_active = c.utf8; // a set's selection only ever turns it on
                std::string line;
                while (line.size() < round.length)
                    line += "abcdefghij";
                line.replace(place, c.mark.size(), c.mark);
                const std::string text = "short\n" + line + c.tail + "\nlast\n";
                add_file(text);
                opt_raw_control_chars = c.raw_control;
                opt_ignore_case = c.ignore_case;
                opt_hilite_search = 1;
                ASSERT_EQ(search_pattern_install(&search_pattern, c.pattern, SEARCH_FORWARD), 0);
                struct Seen {
                    FilePos forward = NO_POS, match = NO_POS, backward = NO_POS;
                    RangeList hilites;
                    bool operator==(const Seen&) const = default;
                };
                Seen seen[2];
                for (int in_place : {0, 1}) {
                    search_scan_set_in_place(in_place);
                    Seen& s = seen[in_place];
                    search_scan_lines(0, NO_POS, SEARCH_FORWARD, 1, -1, &s.forward, nullptr);
                    s.match = search_found_match();
                    search_scan_lines(static_cast<FilePos>(text.size()), NO_POS, SEARCH_BACKWARD, 1,
                                      -1, &s.backward, nullptr);
                    hilite_list_clear();
                    search_scan_lines(0, NO_POS, SEARCH_FORWARD | SEARCH_COLLECT_ALL, 1, -1,
                                      nullptr, nullptr);
                    s.hilites = hilite_ranges;
                }
                EXPECT_EQ(seen[1].forward, seen[0].forward);
                EXPECT_EQ(seen[1].match, seen[0].match);
                EXPECT_EQ(seen[1].backward, seen[0].backward);
                EXPECT_EQ(seen[1].hilites, seen[0].hilites);
                EXPECT_EQ(seen[1].forward, c.found ? 6 : NO_POS);
                EXPECT_EQ(seen[1].hilites.empty(), !c.found);
            }
        }
    // A line plain in its first window, overstruck only in its second.
    search_scan_set_window(WINDOW, 512);
    close_current();
    std::string line(20000, 'x');
    const std::string bold = "N\bNE\bEE\bED\bDL\bLE\bE";
    line.replace(WINDOW + 100, bold.size(), bold);
    add_file(line + "\n");
    ASSERT_EQ(search_pattern_install(&search_pattern, "NEEDLE", SEARCH_FORWARD), 0);
    FilePos found = NO_POS;
    ASSERT_EQ(search_scan_lines(0, NO_POS, SEARCH_FORWARD, 1, -1, &found, nullptr), 0);
    EXPECT_EQ(search_found_match(), static_cast<FilePos>(WINDOW + 100));
}

// A long line from a pipe is read through the block cache, window after
// window as from a file: the match in its third window is found, with
// its position, and the line after it is where the scan goes on.
TEST_F(Scan, LongLineFromAPipe) {
    constexpr size_t WINDOW = 4096;
    search_scan_set_window(WINDOW, 512);
    std::string line(20000, 'x');
    line.replace(2 * WINDOW - 200, 6, "NEEDLE");
    line.replace(3 * WINDOW, 12, "N\bNE\bEE\bEDLE");
    const std::string text = "short\n" + line + "\nlast NEEDLE\n";
    std::string path = dir_.write("long", text);
    std::string fifo = dir_.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FILE* writer = popen(("cat '" + path + "' > '" + fifo + "'").c_str(), "r");
    ASSERT_NE(writer, nullptr);
    opt_force = 1;
    ASSERT_EQ(open_entry(filelist_insert(fifo.c_str(), nullptr)), 0);
    ASSERT_EQ(search_pattern_install(&search_pattern, "NEEDLE", SEARCH_FORWARD), 0);
    FilePos found = NO_POS;
    FilePos reached = NO_POS;
    ASSERT_EQ(search_scan_lines(0, NO_POS, SEARCH_FORWARD, 2, -1, &found, &reached), 0);
    EXPECT_EQ(found, static_cast<FilePos>(text.find("last")));
    ASSERT_EQ(search_scan_lines(0, NO_POS, SEARCH_FORWARD, 1, -1, &found, &reached), 0);
    EXPECT_EQ(found, 6);
    EXPECT_EQ(search_found_match(), static_cast<FilePos>(6 + 2 * WINDOW - 200));
    hilite_list_clear();
    search_scan_lines(0, NO_POS, SEARCH_FORWARD | SEARCH_COLLECT_ALL, 1, -1, nullptr, nullptr);
    const RangeList want{{6 + 2 * WINDOW - 200, 6 + 2 * WINDOW - 194},
                         {6 + 3 * WINDOW, 6 + 3 * WINDOW + 12},
                         {static_cast<FilePos>(text.find("NEEDLE\n")),
                          static_cast<FilePos>(text.find("NEEDLE\n")) + 6}};
    EXPECT_EQ(hilite_ranges, want);
    close_current();
    pclose(writer);
}
