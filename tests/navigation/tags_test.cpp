// The tag list: which index a -T name selects, the messages of a failed
// look-up, and stepping past either end.
#include "navigation/tags.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "base/process.h"
#include "settings/option_table.h"
#include "support/captured_fd.h"
#include "support/env.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "terminal/output.h"

namespace {

class TagListTest : public ::testing::Test {
  protected:
    TempDir dir;
    void SetUp() override {
        reset_modules();
        set_test_env("JORPGLOBALTAGS", nullptr);
    }
};

} // namespace

TEST_F(TagListTest, StepsStopAtTheEndsOfTheList) {
    tags_file_name = dir.write("tags", "x\ta.c\t1\n"
                                       "y\tz.c\t1\n"
                                       "x\tb.c\t2\n"
                                       "x\tc;c.c\t/^x$/\n");
    tags_lookup("x");
    EXPECT_EQ(tag_total_count(), 3);
    EXPECT_EQ(tag_current_number(), 1);
    // Three steps with two to go: the last tag is reached, and none named.
    EXPECT_EQ(tag_step_next(3), nullptr);
    EXPECT_EQ(tag_current_number(), 3);
    EXPECT_STREQ(tag_step_prev(1), "b.c");
    EXPECT_STREQ(tag_step_next(1), "c\\;c.c");
    EXPECT_EQ(tag_step_prev(5), nullptr);
    EXPECT_EQ(tag_current_number(), 1);
    tags_reset();
    EXPECT_EQ(tag_total_count(), 0);
    EXPECT_EQ(tag_step_next(1), nullptr);
}

TEST_F(TagListTest, FailedLookUpsAreReportedAndLeaveNoList) {
    struct Case {
        const char* tags_file;
        const char* message;
    };
    std::string tags = dir.write("tags", "x\ta.c\t1\n");
    const Case cases[] = {
        {"GTAGS", "No tags file\n"},         // JORPGLOBALTAGS unset
        {"/no/such/tags", "No tags file\n"}, // then the listing, unset too
        {tags.c_str(), "No such tag in tags file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags_file);
        CapturedFd err(2);
        tags_file_name = c.tags_file;
        tags_lookup("nosuch");
        out_flush();
        EXPECT_EQ(err.take(), c.message);
        EXPECT_EQ(tag_total_count(), 0);
        EXPECT_EQ(tag_current_number(), 0);
    }
    // A listing command that fails is no index either.
    set_test_env("JORPGLOBALTAGS", "false");
    CapturedFd err(2);
    tags_file_name = "GRTAGS";
    tags_lookup("x");
    out_flush();
    EXPECT_EQ(err.take(), "No tags file\n");
}

// A listing ends at its first ill-formed line; the command's output after
// it is drained, so that it ends well.
TEST_F(TagListTest, AListingEndsAtItsFirstIllFormedLine) {
    std::string listing = dir.write("listing", "x 3 a.c text\nx 4 b.c text\nnot a listing line\n");
    set_test_env("JORPGLOBALTAGS", ("cat " + listing + "; seq 100000 #").c_str());
    tags_file_name = "GTAGS";
    tags_lookup("x");
    EXPECT_EQ(tag_total_count(), 2);
    EXPECT_EQ(tag_current_number(), 1);
    EXPECT_STREQ(tag_step_next(1), "b.c");
}

// A tag with a line end in it cannot be quoted for the shell: the listing
// command is never run with it.
TEST_F(TagListTest, ATagNoCommandLineCanCarryRunsNothing) {
    std::string ran = dir.path() + "/RAN";
    set_test_env("JORPGLOBALTAGS", ("touch " + ran + " #").c_str());
    CapturedFd err(2);
    tags_file_name = "GTAGS";
    tags_lookup("a\nb");
    out_flush();
    EXPECT_EQ(err.take(), "No such tag in tags file\n");
    EXPECT_NE(access(ran.c_str(), F_OK), 0);
    tags_lookup("ab");
    EXPECT_EQ(access(ran.c_str(), F_OK), 0) << "the command runs for a plain tag";
}
