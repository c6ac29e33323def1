// Highlights and the filter as they reach the screen: every match in
// standout, overstruck and coloured text, -g 1, ESC u, the & filter and its
// inverse, the -J column; and the matches recorded for lines with empty
// matches, long ones included.
#include "search/hilite.h"

#include <string>

#include "display/line_reader.h"
#include "display/scroll.h"
#include "search/filter.h"
#include "search/ranges.h"
#include "search/search.h"
#include "search_screen.h"
#include "settings/option_table.h"

namespace {

// screen() brings the display up to date before reading the rows, as the command loop would.
// recorded() reads the recorded match ranges directly and draws nothing.
class Hilite : public SearchScreen {
  protected:
    // After a command: the screen made current as the command loop does.
    std::vector<std::string> screen() {
        prepare_display();
        return rows();
    }

    // Per byte of the input up to length: '#' where a shown match lies.
    static std::string recorded(FilePos length) {
        // One character per byte of [0, length): '#' where the single-byte range [p, p + 1) is
        // highlighted. For "a*" on "baab\n" that gives ".##..", with the newline included.
        std::string out;
        for (FilePos p = 0; p < length; p++)
            out += range_is_highlighted(p, p + 1, 0, nullptr) ? '#' : '.';
        return out;
    }
};

std::string alternating() {
    // Twelve lines: "ok i" for odd i and "ERROR i" for even i, so "ok 1", "ERROR 2", ..., "ERROR
    // 12".
    std::string text;
    for (int i = 1; i <= 12; i++)
        text += (i % 2 ? "ok " : "ERROR ") + std::to_string(i) + "\n";
    return text;
}

} // namespace

TEST_F(Hilite, EveryMatchOnTheScreenInStandout) {
    add_file("a cat and a cat\nno\ncatalog\n");
    first_screen();
    // The search has a count of 1, yet both "cat"s on the first row and the start of "catalog" on
    // the third row are marked. Every match on the screen is shown, not only the one found.
    EXPECT_EQ(search_run(SEARCH_FORWARD, "cat", 1), 0);
    output();
    EXPECT_EQ(marks(0), "..###.......###");
    EXPECT_EQ(marks(1), "..");
    EXPECT_EQ(marks(2), "###....");
}

TEST_F(Hilite, RowsScrolledIntoViewShowTheirMatches) {
    std::string text;
    for (int i = 1; i <= 40; i++)
        text += (i % 3 ? "dog " : "cat ") + std::to_string(i) + "\n";
    add_file(text);
    first_screen();
    EXPECT_EQ(search_run(SEARCH_FORWARD | SEARCH_KEEP_POS, "cat", 1), 0);
    sc_forward(30, 0, 0);
    std::vector<std::string> shown = rows();
    ASSERT_EQ(shown[0], "dog 31");
    for (int r = 0; r < ROWS - 1; r++) {
        SCOPED_TRACE(shown[static_cast<size_t>(r)]);
        EXPECT_EQ(marks(r), shown[static_cast<size_t>(r)][0] == 'c' ? "###..." : "......");
    }
}

TEST_F(Hilite, UnreadMarkShownUntilCleared) {
    add_file("one\ntwo\nthree\n");
    first_screen();
    // Offset 4 is the start of "two", just past "one\n", so that row is marked in full while
    // "three" is not. Clearing the mark removes the marks and leaves the text as it was.
    lr_mark_unread(4);
    hilite_redraw_screen(1);
    EXPECT_EQ(marks(1), "###");
    EXPECT_EQ(marks(2), ".....");
    unread_mark_clear();
    EXPECT_EQ(marks(1), "...");
    EXPECT_EQ(rows()[1], "two");
}

TEST_F(Hilite, OnlyTheFoundLineWithMinusG1AndNoneWithMinusG0) {
    add_file("cat 1\ncat 2\ncat 3\n");
    first_screen();
    // With -g 1 the count of 2 lands on "cat 2", and only that row is marked. The switch to -g 0
    // is followed by hilite_settings_changed and a repaint before the marks are checked again.
    opt_hilite_search = 1;
    EXPECT_EQ(search_run(SEARCH_FORWARD | SEARCH_KEEP_POS, "cat", 2), 0);
    EXPECT_EQ(marks(0), ".....");
    EXPECT_EQ(marks(1), "###..");
    EXPECT_EQ(marks(2), ".....");
    opt_hilite_search = 0;
    hilite_settings_changed();
    jp_repaint();
    EXPECT_EQ(marks(1), ".....");
}

TEST_F(Hilite, EscUHidesAndShowsTheHighlights) {
    add_file("cat\n");
    first_screen();
    // With no pattern yet, the toggle only reports that there is no previous regular expression.
    // After a search, each call flips the marks off and then on.
    hilite_toggle();
    EXPECT_NE(output().find("No previous regular expression"), std::string::npos);
    EXPECT_EQ(search_run(SEARCH_FORWARD, "cat", 1), 0);
    EXPECT_EQ(marks(0), "###");
    hilite_toggle();
    EXPECT_EQ(marks(0), "...");
    hilite_toggle();
    EXPECT_EQ(marks(0), "###");
}

TEST_F(Hilite, BoldOverstruckTextMatchesAndIsHighlightedWhole) {
    add_file("plain\nthe n\bna\bam\bme\be here\n");
    first_screen();
    EXPECT_EQ(search_run(SEARCH_FORWARD | SEARCH_KEEP_POS, "name", 1), 0);
    // The bold word shows as plain "name" and is marked at screen columns 4 to 7. The highlight
    // follows the converted text, not the twelve raw bytes.
    EXPECT_EQ(screen()[1], "the name here");
    EXPECT_EQ(marks(1), "....####.....");
}

TEST_F(Hilite, MatchAcrossAColourSequenceUnderMinusR) {
    opt_raw_control_chars = 2;
    add_file("ab\x1b[31m"
             "cd\x1b[m\n");
    first_screen();
    EXPECT_EQ(search_run(SEARCH_FORWARD | SEARCH_KEEP_POS, "bc", 1), 0);
    // Under -r 2 the sequence between b and c takes no column, so the row is four columns wide and
    // "bc" is marked across the sequence.
    EXPECT_EQ(marks(0), ".##.");
}

TEST_F(Hilite, FilterHidesLinesAndAnEmptyOneShowsAllAgain) {
    struct Case {
        const char* name;
        const char* text;
        int flags; // as the & command passes them: non-matching flipped
        std::vector<std::string> rows;
    };
    // AMP carries SEARCH_NON_MATCHING and keeps the lines that match. AMP_NOT, without it, keeps
    // the lines that do not, as the rows of the first two cases show.
    const int AMP = SEARCH_FILTER | SEARCH_FORWARD | SEARCH_NON_MATCHING;
    const int AMP_NOT = SEARCH_FILTER | SEARCH_FORWARD;
    const Case cases[] = {
        {"&ERROR",
         "ERROR",
         AMP,
         {"ERROR 2", "ERROR 4", "ERROR 6", "ERROR 8", "ERROR 10", "ERROR 12", "~"}},
        {"&!ERROR", "ERROR", AMP_NOT, {"ok 1", "ok 3", "ok 5", "ok 7", "ok 9", "ok 11", "~"}},
        {"& alone", "", AMP, {"ok 1", "ERROR 2", "ok 3", "ERROR 4", "ok 5", "ERROR 6", "ok 7"}},
        {"&nowhere", "nowhere", AMP, {"~", "~", "~", "~", "~", "~", "~"}},
    };
    add_file(alternating());
    first_screen();
    // The cases run in order on one file with no reset, and each install replaces the filter
    // before it. An empty text turns the filter off and shows every line, and "nowhere" leaves
    // only "~" rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(filter_install(c.text, c.flags), 0);
        EXPECT_EQ(filter_active(), *c.text != 0);
        EXPECT_EQ(screen(), c.rows);
    }
}

TEST_F(Hilite, StatusColumnMarksMatchingRows) {
    opt_status_column = 1;
    add_file(alternating());
    first_screen();
    EXPECT_EQ(search_run(SEARCH_FORWARD | SEARCH_KEEP_POS, "ERROR", 1), 0);
    // After the repaint, the -J column holds '*' on each row with an ERROR match and a space on
    // every other row.
    jp_repaint();
    std::vector<std::string> want = {" ok 1", "*ERROR 2", " ok 3", "*ERROR 4",
                                     " ok 5", "*ERROR 6", " ok 7"};
    EXPECT_EQ(rows(), want);
}

TEST_F(Hilite, MatchesRecordedForEachLineEmptyOnesSkipped) {
    struct Case {
        const char* pattern;
        std::string text;
        std::string recorded;
    };
    const Case cases[] = {
        {"a*", "baab\n", ".##.."},  {"$", "abc\n", "...."},       {"^a", "aaa\n", "#..."},
        {"b|$", "abab\n", ".#.#."}, {"\\b", "ab cd\n", "......"}, {"x?", "xyx\n", "#.#."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        close_current();
        add_file(c.text);
        // A fresh file and a cleared list keep ranges from an earlier pattern out of this case's
        // string.
        hilite_list_clear();
        ASSERT_EQ(search_pattern_install(&search_pattern, c.pattern, SEARCH_FORWARD), 0);
        hilite_precompute(0, NO_POS, -1);
        EXPECT_EQ(recorded(static_cast<FilePos>(c.text.size())), c.recorded);
    }
}

TEST_F(Hilite, EmptyMatchesOnALongLineMoveAlongIt) {
    // 2 << 20 is 2097152 bytes of y before the newline. Each pattern matches only empty strings
    // here, so none records a range. The ready range must still reach length + 1, the end of the
    // file.
    const FilePos length = 2 << 20;
    add_file(std::string(static_cast<size_t>(length), 'y') + "\n");
    for (const char* pattern : {"$", "^", "x*", "(?=y)"}) {
        SCOPED_TRACE(pattern);
        hilite_list_clear();
        ASSERT_EQ(search_pattern_install(&search_pattern, pattern, SEARCH_FORWARD), 0);
        hilite_precompute(0, NO_POS, -1);
        EXPECT_EQ(ranges_ready_to, length + 1);
        EXPECT_TRUE(hilite_ranges.empty());
    }
}

TEST_F(Hilite, InterruptedPreparationKeepsWhatWasReady) {
    add_file(alternating());
    ASSERT_EQ(search_pattern_install(&search_pattern, "ok", SEARCH_FORWARD), 0);
    // With an interrupt pending, preparation leaves nothing marked ready. Once the interrupt is
    // cleared, a call up to offset 10 makes the range ready from 0.
    pending_events = PENDING_INTERRUPT;
    hilite_precompute(0, NO_POS, -1);
    pending_events = 0;
    EXPECT_EQ(ranges_ready_from, NO_POS);
    hilite_precompute(0, 10, -1);
    EXPECT_EQ(ranges_ready_from, 0);
    EXPECT_NE(ranges_ready_to, NO_POS);
}
