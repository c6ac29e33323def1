// The process layer: blank skipping and allocation.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/process.h"

// A newline is not a blank, and an empty string comes back as itself.
TEST(ProcessTest, SkipBlanksSkipsOnlySpacesAndTabs) {
    EXPECT_STREQ(skip_blanks(" \t x y"), "x y");
    EXPECT_STREQ(skip_blanks("\nx"), "\nx");
    EXPECT_STREQ(skip_blanks(""), "");
}

// 16 blocks of 4 bytes: all 64 bytes are checked, and the block goes back through free.
TEST(ProcessTest, AllocOrDieZeroFills) {
    auto* block = static_cast<unsigned char*>(alloc_or_die(16, 4));
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(block[i], 0) << i;
    free(block);
}
