// One line of a ctags file or of a GLOBAL listing, read into a match.
#include "navigation/tag_formats.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs an input line with the expected result. The defaults let a rejected line give
// only the text and false, and let a line-number case leave out the pattern. A matched case still
// compares every field, so a number address must leave the pattern empty and the end anchor unset.
struct Case {
    const char* line;
    bool matches;
    const char* file = "";
    LineNo number = 0;
    const char* pattern = "";
    bool end_anchored = false;
};

// ASSERT_EQ returns only from this helper, so a wrong match verdict skips the field checks and the
// caller's loop goes on to the next case; SCOPED_TRACE labels any failure with the input line.
void expect_match(const Case& c, bool matched, const TagMatch& m) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(matched, c.matches);
    // On a rejected line the match is left unchecked, because nothing is expected of it then.
    if (!matched) return;
    EXPECT_EQ(m.file, c.file);
    EXPECT_EQ(m.line, c.number);
    EXPECT_EQ(m.pattern, c.pattern);
    EXPECT_EQ(m.end_anchored, c.end_anchored);
}

} // namespace

TEST(TagFormatsTest, CtagsLinesForTheTagMain) {
    const Case cases[] = {
        {"main\tprog.c\t/^int main(void)$/", true, "prog.c", 0, "int main(void)", true},
        {"main\tprog.c\t/^int main(void)$/;\"\tf\ttyperef:int", true, "prog.c", 0, "int main(void)",
         true},
        {"main prog.c ?^int main(?", true, "prog.c", 0, "int main(", false},
        {"main\tprog.c\t/int main", true, "prog.c", 0, "int main", false},
        // ctags escapes the delimiter and the backslash; other escapes stay.
        {"main\tp.c\t/^x = a \\/ b; \\\\ \\n$/", true, "p.c", 0, "x = a / b; \\ \\n", true},
        {"main\tprog.c\t42", true, "prog.c", 42},
        {"main\tprog.c\t42;\"\tf", true, "prog.c", 42},
        {"main\t \tsrc/a.c \t 7", true, "src/a.c", 7},
        {"main\tprog.c\t99999999999999999999999", true, "prog.c", INT64_MAX},
        // Neither a positive line number nor a pattern: skipped.
        {"main\tprog.c\t0", false},
        {"main\tprog.c\t-3", false},
        {"main\tprog.c\t-", false},
        {"main\tprog.c\t", false},
        {"main\tprog.c", false},
        {"main", false},
        {"mai\tprog.c\t1", false},
        {"mainly\tprog.c\t1", false},
        {"!_TAG_FILE_FORMAT\t2", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // A fresh TagMatch for each case keeps values from one case out of the next.
        TagMatch m;
        expect_match(c, tag_parse_ctags_line(c.line, "main", &m), m);
    }
}

TEST(TagFormatsTest, ListingLines) {
    // The cases accept one optional word between the name and the number, and only the leading
    // digits of 12abc; three words before the number are rejected.
    const Case cases[] = {
        {"foo 12 src/a.c int foo(void)", true, "src/a.c", 12},
        {"foo function 12 src/a.c int foo(void)", true, "src/a.c", 12},
        {"foo\t\t12\tsrc/a.c\t\tx", true, "src/a.c", 12},
        {"foo 12 src/a.c ", true, "src/a.c", 12},
        {"foo 12abc src/a.c x", true, "src/a.c", 12},
        // The file name must be followed by white space.
        {"foo 12 src/a.c", false},
        {"foo src/a.c 12", false},
        {"foo 0 src/a.c x", false},
        {"foo bar baz 12 src/a.c x", false},
        {"foo", false},
        {"", false},
    };
    for (const Case& c : cases) {
        TagMatch m;
        // This parser takes no tag name, so the cases check the line's shape only.
        expect_match(c, tag_parse_listing_line(c.line, &m), m);
    }
}
