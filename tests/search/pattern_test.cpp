// Patterns: PCRE2's own compile errors, literal text, the line-start flag,
// inversion, -i 2 lowering the pattern, and the limits that end a
// catastrophic match.
#include "search/pattern.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/option_table.h"
#include "support/captured_fd.h"
#include "support/modules.h"
#include "terminal/output.h"

namespace {

struct Found {
    int matched;
    long start = -1; // offsets of the match, -1 when none is given
    long end = -1;
};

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
        ASSERT_EQ(pattern_build("old", 0, &p), 0);
        CompiledPattern* before = p;
        EXPECT_EQ(pattern_build(c.pattern, 0, &p), -1);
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
        int ignore_case; // -i while building
        std::string line;
        int not_bol;
        Found want;
    };
    const int LIT = SEARCH_NO_REGEX;
    const int NOT = SEARCH_NON_MATCHING;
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
        {"-i 2 lowers the pattern", "Foo", 0, 2, "foo", 0, {1, 0, 3}},
        {"-i 2 lowers escapes: \\D is \\d", "\\D+", 0, 2, "ab123c", 0, {1, 2, 5}},
        {"bytes, not UTF-8", "\\xc3", 0, 0, "\xc3\xa9", 0, {1, 0, 1}},
        {"a NUL inside the line", "b", 0, 0, std::string("a\0b", 3), 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_modules();
        opt_ignore_case = c.ignore_case;
        CompiledPattern* p = nullptr;
        ASSERT_EQ(pattern_build(c.pattern, c.flags, &p), 0);
        EXPECT_EQ(pattern_is_absent(p), (c.flags & LIT) != 0);
        Found f = find(p, c.pattern, c.line, c.not_bol, c.flags);
        EXPECT_EQ(f.matched, c.want.matched);
        EXPECT_EQ(f.start, c.want.start);
        EXPECT_EQ(f.end, c.want.end);
        pattern_discard(&p);
    }
}

TEST(Pattern, CatastrophicBacktrackingOnATenMegabyteLineEndsAsNoMatch) {
    reset_modules();
    CompiledPattern* p = nullptr;
    ASSERT_EQ(pattern_build("(a+)+$", 0, &p), 0);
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
        ASSERT_EQ(pattern_build(c.pattern, 0, &p), 0);
        EXPECT_EQ(pattern_block_capable(p), c.capable);
        pattern_discard(&p);
    }
}
