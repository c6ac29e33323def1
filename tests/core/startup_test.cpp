// Start-up helpers: the invocation name and blank skipping.
#include <gtest/gtest.h>

#include "core/startup.h"

// The directory goes first, then the extension: the dot in /opt/x.y is never taken as one, while
// jorp.real and MORE.EXE lose what follows their dot.
TEST(StartupTest, InvokedNameDropsDirectoryThenExtension) {
    struct Case {
        const char* argv0;
        const char* name;
    };
    const Case cases[] = {
        {"jorp", "jorp"},
        {"./jorp", "jorp"},
        {"/usr/local/bin/jorp", "jorp"},
        {"~/.local/bin/more", "more"},
        {"/opt/x.y/bin/MORE.EXE", "MORE"},
        {"/usr/bin/jorp.real", "jorp"},
        {"dir.d/more", "more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv0);
        EXPECT_EQ(startup_invoked_name(c.argv0), c.name);
    }
}

// A newline stops the skip, and an empty string comes back empty.
TEST(StartupTest, SkipBlanksSkipsOnlySpacesAndTabs) {
    EXPECT_STREQ(skip_blanks(" \t x y"), "x y");
    EXPECT_STREQ(skip_blanks("\nx"), "\nx");
    EXPECT_STREQ(skip_blanks(""), "");
}

// 16 items of 4 bytes make 64 bytes, and every one must be zero.
TEST(StartupTest, AllocOrDieZeroFills) {
    auto* block = static_cast<unsigned char*>(alloc_or_die(16, 4));
    for (int i = 0; i < 64; i++) ASSERT_EQ(block[i], 0) << i;
    free(block);
}
