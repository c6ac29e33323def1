// The option table: defaults, more mode and the effective -e state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "settings/option_table.h"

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
    EXPECT_EQ(rows, 43);
}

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

TEST(OptionTableTest, SetterChangesOnlyOptionsWithACell) {
    opt_table_init();
    EXPECT_EQ(opt_set_value("force", 1), 0);
    EXPECT_EQ(opt_force, 1);
    EXPECT_EQ(opt_set_value("color", 1), 1);
    EXPECT_EQ(opt_set_value("no-such-option", 1), 1);
}
