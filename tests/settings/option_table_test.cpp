// The option table: defaults, more mode and the effective -e state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "settings/option_table.h"

// Each variable is first moved off its default, so the checks see init write it rather than a
// value left by an earlier test. The loop then walks option_table up to the entry whose letter is
// 0, and checks that each entry with a value pointer holds its default_value, naming its first
// long name on failure.
TEST(OptionTableTest, InitSetsEveryCellToItsDefault) {
    opt_force = 1;
    opt_buffers = 3;
    opt_tilde = 0;
    opt_table_init();
    EXPECT_EQ(opt_force, 0);
    EXPECT_EQ(opt_buffers, 64);
    EXPECT_EQ(opt_tilde, 1);
    EXPECT_EQ(opt_auto_buffers, 1);
    EXPECT_EQ(opt_line_numbers, 1);
    EXPECT_EQ(opt_max_back_scroll, -1);
    EXPECT_EQ(opt_use_jorpopen, 1);
    int rows = 0;
    for (const OptionSpec* o = option_table; o->letter != 0; o++) {
        rows++;
        if (o->value) {
            EXPECT_EQ(*o->value, o->default_value) << o->long_names[0];
        }
    }
    // The table's entry count is fixed here, so adding or removing an option means changing this
    // number.
    EXPECT_EQ(rows, 43);
}

// Of the three cases, unset and empty both leave more_mode at 0 and only "1" sets it. The
// overwrite flag 1 in setenv replaces the value left by the case before.
TEST(OptionTableTest, MoreModeNeedsANonEmptyVariable) {
    struct Case {
        const char* value;
        int more;
    };
    const Case cases[] = {{nullptr, 0}, {"", 0}, {"1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) {
            setenv("JORP_IS_MORE", c.value, 1);
        } else {
            unsetenv("JORP_IS_MORE");
        }
        opt_table_init();
        EXPECT_EQ(more_mode, c.more);
    }
}

// With defaults, the mode is 0. more_mode alone makes it 2. Once opt_quit_at_eof is set, 1 and 2
// alike give 1, so in more mode a set quit option replaces more mode's own value.
TEST(OptionTableTest, EofQuitModeInMoreMode) {
    unsetenv("JORP_IS_MORE");
    opt_table_init();
    EXPECT_EQ(opt_eof_quit_mode(), 0);
    more_mode = 1;
    EXPECT_EQ(opt_eof_quit_mode(), 2);
    opt_quit_at_eof = 1;
    EXPECT_EQ(opt_eof_quit_mode(), 1);
    opt_quit_at_eof = 2;
    EXPECT_EQ(opt_eof_quit_mode(), 1);
}

// What a typed long name finds: the option's letter ('1' for an option
// without one), '?' when ambiguous, '-' when nothing; and how much of the
// text the match took.
TEST(OptionTableTest, LongNameLookup) {
    struct Case {
        const char* typed;
        char found;
        int consumed;
        const char* name;
    };
    // Worked cases: "buffers=5" and "buffers5" stop after 7 characters. "chop x" takes 4 and names
    // chop-long-lines. "Buffers", "BUFFERS" and "IGNORE-CASE" match, but "iGnore" finds nothing.
    // "w" gives window under 'z'.
    const Case cases[] = {
        {"qu", '?', 0, nullptr},
        {"quit", '?', 0, nullptr},
        {"hi", '?', 0, nullptr},
        {"no", '?', 0, nullptr},
        {"t", '?', 0, nullptr},
        {"Lo", '?', 0, nullptr},
        {"quiet", 'q', 5, "quiet"},
        {"silent", 'q', 6, "silent"},
        {"sil", 'q', 3, "silent"},
        {"tag", 't', 3, "tag"},
        {"tag-", 'T', 4, "tag-file"},
        {"w", 'z', 1, "window"},
        {"x", '-', 0, nullptr},
        {"e", '-', 0, nullptr},
        {"buffers5", 'b', 7, "buffers"},
        {"buffers=5", 'b', 7, "buffers"},
        {"Buffers", 'b', 7, "buffers"},
        {"BUFFERS", 'b', 7, "buffers"},
        {"iGnore", '-', 0, nullptr},
        {"IGNORE-CASE", 'i', 11, "ignore-case"},
        {"LOG-FILE", 'o', 8, "log-file"},
        {"Log-file", 'o', 8, "log-file"},
        {"old", '\1', 3, "old-bot"},
        {"chop x", 'S', 4, "chop-long-lines"},
        {"", '-', 0, nullptr},
        {"windows", '-', 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const char* cursor = c.typed;
        const char* name = "untouched";
        int ambiguous = 0;
        const OptionSpec* o = opt_find_long(&cursor, &name, &ambiguous);
        // The result is the letter of the returned spec, else '?' when ambiguous was set, else
        // '-'. An ambiguous match must leave name as "untouched".
        char found = o ? o->letter : ambiguous ? '?' : '-';
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(cursor - c.typed, c.consumed);
        if (c.found == '?') {
            EXPECT_STREQ(name, "untouched");
        } else {
            EXPECT_STREQ(name, c.name);
        }
    }
}

// 'E', 'I' and 'N' find the lower-case options, while 'B' and 'b' each find their own. 'Y' and the
// value 1 find none.
TEST(OptionTableTest, LetterLookup) {
    struct Case {
        int typed;
        char found; // 0: none
    };
    const Case cases[] = {{'e', 'e'}, {'E', 'e'}, {'B', 'B'}, {'b', 'b'}, {'Y', 0},
                          {'I', 'i'}, {'N', 'n'}, {'#', '#'}, {1, 0},     {'P', 'P'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const OptionSpec* o = opt_find_letter(c.typed);
        EXPECT_EQ(o ? o->letter : 0, c.found);
    }
}

// The third argument changes the result for the same text. Against "buffers", "Buf" gives 0
// without it and 3 with it, and the all-lower "buf" gives -1 with it.
TEST(OptionTableTest, PrefixLength) {
    EXPECT_EQ(opt_prefix_len("Buf", "buffers", 0), 0);
    EXPECT_EQ(opt_prefix_len("Buf", "buffers", 1), 3);
    EXPECT_EQ(opt_prefix_len("buf", "buffers", 1), -1);
    EXPECT_EQ(opt_prefix_len("LOG-F", "LOG-FILE", 0), 1);
    EXPECT_EQ(opt_prefix_len("Log-f", "LOG-FILE", 0), 5);
}
