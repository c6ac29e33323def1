// Patterns: PCRE2's own compile errors, literal text, the line-start flag,
// inversion, ignoring case in any script, and the limits that end a
// catastrophic match.
#include "search/pattern.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/option_table.h"
#include "support/captured_fd.h"
#include "support/modules.h"
#include "terminal/output.h"
#include "text/charset.h"

namespace {

struct Found {
    int matched;
    long start = -1; // offsets of the match, -1 when none is given
    long end = -1;
};

// Runs pattern_find on the line by pointer and length, then turns the start and end pointers it
// sets into offsets from the line's start. A pointer left null stays -1, as when an inverted
// search counts a line but has no place to show. text carries the pattern's own text for literal
// searches; the other tests pass none.
Found find(const CompiledPattern* p, const char* text, const std::string& line, int not_bol,
           int flags) {
    const char* s = nullptr;
    const char* e = nullptr;
    Found f{pattern_find(p, text, line.data(), line.size(), &s, &e, not_bol, flags)};
    if (s != nullptr) f.start = s - line.data();
    if (e != nullptr) f.end = e - line.data();
    return f;
}

} // namespace

TEST(Pattern, CompileErrorsReportTheLibrarysMessageAndKeepTheOldPattern) {
    struct Case {
        const char* pattern;
        const char* message;
    };
    const Case cases[] = {
        {"(", "missing closing parenthesis"},
        {"a)", "unmatched closing parenthesis"},
        {"*a", "quantifier does not follow a repeatable item"},
        {"[a", "missing terminating ] for character class"},
        {"a{2,1}", "numbers out of order in {} quantifier"},
        {"\\", "\\ at end of pattern"},
    };
    reset_modules();
    CapturedFd out(2); // before the display: the message and a newline
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        CompiledPattern* p = nullptr;
        // Each case first builds "old", then a broken pattern. That build returns -1, writes the
        // library's message and a newline, and leaves p at the old pattern, which still matches
        // "old". Discarding afterwards leaves p absent.
        ASSERT_EQ(pattern_build("old", 0, 0, &p), 0);
        CompiledPattern* before = p;
        EXPECT_EQ(pattern_build(c.pattern, 0, 0, &p), -1);
        // Flushes the buffered output so the message has reached descriptor 2 before it is taken.
        out_flush();
        EXPECT_EQ(out.take(), std::string(c.message) + "\n");
        EXPECT_EQ(p, before);
        EXPECT_EQ(find(p, nullptr, "old", 0, 0).matched, 1);
        pattern_discard(&p);
        EXPECT_TRUE(pattern_is_absent(p));
    }
}

TEST(Pattern, FindsTheFirstMatchInOneLine) {
    struct Case {
        const char* name;
        const char* pattern;
        int flags;
        int fold;
        std::string line;
        int not_bol;
        Found want;
        bool utf8 = false; // the UTF-8 character set
    };
    const int LIT = SEARCH_NO_REGEX;
    const int NOT = SEARCH_NON_MATCHING;
    // An empty literal matches at 0 in a non-empty line but not in an empty one, and not_bol makes
    // ^ fail at offset 0. The passed length keeps the NUL from ending the line, so b is found at
    // 2. In "broken UTF-8 before" the invalid byte and the space are passed over, B at 2 matches
    // by case, and the dot takes the whole two-byte character, ending at 5.
    const Case cases[] = {
        {"regex dot", "a.c", 0, 0, "xabc", 0, {1, 1, 4}},
        {"literal dot is a dot", "a.c", LIT, 0, "xabc", 0, {0}},
        {"literal a.c found", "a.c", LIT, 0, "ya.c", 0, {1, 1, 4}},
        {"literal must lie in the line", "abc", LIT, 0, "ab", 0, {0}},
        {"empty literal, line not empty", "", LIT, 0, "x", 0, {1, 0, 0}},
        {"empty literal, empty line", "", LIT, 0, "", 0, {0}},
        {"caret at line start", "^b", 0, 0, "b", 0, {1, 0, 1}},
        {"caret not at line start", "^b", 0, 0, "b", 1, {0}},
        {"inverted: a match is no match", "b", NOT, 0, "abc", 0, {0}},
        {"inverted: no match counts, no place", "z", NOT, 0, "abc", 0, {1}},
        {"case counts", "Foo", 0, 0, "foo", 0, {0}},
        {"case ignored", "Foo", 0, 1, "xfOO", 0, {1, 1, 4}},
        {"escapes keep their meaning: \\D is no digit", "\\D+", 0, 1, "ab12", 0, {1, 0, 2}},
        {"\\W is no word character", "\\W", 0, 1, "aB-", 0, {1, 2, 3}},
        {"literal text ignoring case", "A.c", LIT, 1, "xa.C", 0, {1, 1, 4}},
        {"literal text ignoring case is still literal", "a.c", LIT, 1, "abc", 0, {0}},
        {"bytes, not UTF-8", "\\xc3", 0, 0, "\xc3\xa9", 0, {1, 0, 1}},
        {"a NUL inside the line", "b", 0, 0, std::string("a\0b", 3), 0, {1, 2, 3}},
        // In UTF-8 every script's letters match their other case, by
        // characters; a broken sequence in the line matches nothing but
        // leaves the rest.
        {"German", "\xc3\xa4pfel", 0, 1, "\xc3\x84PFEL apfel", 0, {1, 0, 6}, true},
        {"Greek with a final sigma",
         "\xcf\x83\xce\xaf\xcf\x83\xcf\x85\xcf\x86\xce\xbf\xcf\x82",
         0,
         1,
         "\xce\xa3\xce\x8a\xce\xa3\xce\xa5\xce\xa6\xce\x9f\xce\xa3",
         0,
         {1, 0, 14},
         true},
        {"Cyrillic literal text",
         "\xd0\xbc\xd0\xb8\xd1\x80",
         LIT,
         1,
         "x \xd0\x9c\xd0\x98\xd0\xa0",
         0,
         {1, 2, 8},
         true},
        {"broken UTF-8 before", "b.", 0, 1, "\xff B\xc3\xa9", 0, {1, 2, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_modules();
        if (c.utf8) cs_select_named("utf-8", 1);
        CompiledPattern* p = nullptr;
        ASSERT_EQ(pattern_build(c.pattern, c.flags, c.fold, &p), 0);
        // Only a literal search that keeps case builds nothing, so pattern_is_absent holds. The
        // match then comes from the pattern text passed to find.
        EXPECT_EQ(pattern_is_absent(p), (c.flags & LIT) != 0 && !c.fold);
        Found f = find(p, c.pattern, c.line, c.not_bol, c.flags);
        EXPECT_EQ(f.matched, c.want.matched);
        EXPECT_EQ(f.start, c.want.start);
        EXPECT_EQ(f.end, c.want.end);
        pattern_discard(&p);
    }
}

TEST(Pattern, CapitalsInAnyScript) {
    struct Case {
        const char* charset;
        const char* text;
        int capital;
    };
    // In UTF-8 an upper-case or titlecase letter gives 1 and an invalid byte gives 0. A letter
    // after a backslash still counts: a\D gives 1. Under latin1 the byte \xc4 gives 0, while the
    // ASCII Z counts.
    const Case cases[] = {
        {"utf-8", "\xc3\xa4pfel", 0},
        {"utf-8", "\xc3\x84pfel", 1}, // ä, Ä
        {"utf-8", "\xcf\x83\xcf\x82", 0},
        {"utf-8", "\xce\xa3", 1}, // σς, Σ
        {"utf-8", "\xc7\x85", 1},
        {"utf-8", "a\\D", 1}, // titlecase Dž, D
        {"utf-8", "\xff", 0},
        {"latin1", "\xc4", 0},
        {"latin1", "aZ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        reset_modules();
        cs_select_named(c.charset, 1);
        EXPECT_EQ(pattern_has_capital(c.text), c.capital);
    }
}

TEST(Pattern, CatastrophicBacktrackingOnATenMegabyteLineEndsAsNoMatch) {
    reset_modules();
    CompiledPattern* p = nullptr;
    // (a+)+$ against 10 << 20 a's followed by a b backtracks catastrophically; the match limits
    // end it, and the result is 0, no match. The same pattern then answers short lines as usual:
    // "aaab" fails and "aaa" matches.
    ASSERT_EQ(pattern_build("(a+)+$", 0, 0, &p), 0);
    std::string line(10 << 20, 'a');
    line += 'b';
    EXPECT_EQ(find(p, nullptr, line, 0, 0).matched, 0);
    EXPECT_EQ(find(p, nullptr, "aaab", 0, 0).matched, 0);
    EXPECT_EQ(find(p, nullptr, "aaa", 0, 0).matched, 1);
    pattern_discard(&p);
}

TEST(Pattern, BlockFormOnlyWhereABlockCannotHideALine) {
    struct Case {
        const char* pattern;
        int capable;
    };
    // Capable (1): plain text, groups, inline flags, ^ and $, and \s runs. Not capable (0):
    // lookarounds, the anchors \A, \z, \Z and \G, possessive or atomic runs before $, (*COMMIT),
    // multiline turned off by (?-m), and a subroutine call.
    const Case cases[] = {
        {"error", 1},      {"^a.*b$", 1},  {"(?:ab)+", 1},  {"(?i)abc", 1}, {"\\s+x", 1},
        {"(?<=a)b", 0},    {"(?<!a)b", 0}, {"a(?!\\s)", 0}, {"a(?=b)", 0},  {"\\Aa", 0},
        {"a\\z", 0},       {"a\\Z", 0},    {"\\Ga", 0},     {"a\\s*+$", 0}, {"(?>a\\s*)$", 0},
        {"(*COMMIT)a", 0}, {"(?-m)^a", 0}, {"(a)(?1)", 0},
    };
    reset_modules();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        CompiledPattern* p = nullptr;
        ASSERT_EQ(pattern_build(c.pattern, 0, 0, &p), 0);
        EXPECT_EQ(pattern_block_capable(p), c.capable);
        pattern_discard(&p);
    }
}
