// Marks: letters and their errors, the computed places, the last-position
// mark that jumps and file switches set, going to a mark in another file,
// and forgetting the marks of an entry that leaves the list.
#include <gtest/gtest.h>

#include <string>

#include "base/process.h"
#include "commands/open_file.h"
#include "display/jump.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "navigation/marks.h"
#include "settings/option_table.h"
#include "support/captured_fd.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "terminal/console.h"
#include "terminal/output.h"

namespace {

std::string lines(const std::string& word, int count) {
    std::string text;
    for (int i = 1; i <= count; i++)
        text += word + " " + std::to_string(i) + "\n";
    return text;
}

class MarksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_modules();
        marks_clear();
        screen_width = 80;
        screen_height = 12;
        pt_resize();
        // With no terminal, rows and messages both go to descriptor 2, and
        // messages wait for no key.
        display_started = 0;
        stdout_is_terminal = 0;
        mark_set_open_hook(switch_to);
        a_ = filelist_insert(dir_.write("a", lines("alpha", 100)).c_str(), nullptr);
        b_ = filelist_insert(dir_.write("b", lines("beta", 100)).c_str(), a_);
        ASSERT_EQ(switch_to(a_), 0);
        jp_jump_to(0, 1);
    }
    void TearDown() override { open_entry(nullptr); }

    // A file switch as on a terminal, where it also empties the position
    // table (without one, the switch leaves the table to the copy).
    static int switch_to(FileEntry* entry) {
        int failed = open_entry(entry);
        pt_clear();
        return failed;
    }

    // What was reported since the last call: the lines that start with a
    // capital, which no row drawn here does.
    std::string messages() {
        out_flush();
        written_ += errors_.take();
        std::string reported;
        size_t at = 0;
        for (size_t end; (end = written_.find('\n', at)) != std::string::npos; at = end + 1) {
            std::string line = written_.substr(at, end - at);
            if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z') reported += line + "\n";
        }
        written_.erase(0, at);
        return reported;
    }
    static FilePos top() { return pt_get(ROW_TOP); }

    TempDir dir_;
    CapturedFd errors_{2};
    std::string written_;
    FileEntry* a_ = nullptr;
    FileEntry* b_ = nullptr;
};

} // namespace

TEST_F(MarksTest, LettersAndTheirErrors) {
    EXPECT_EQ(mark_lookup('a'), nullptr);
    EXPECT_EQ(messages(), "Mark not set\n");
    for (int bad : {'1', ' ', '\033'}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(mark_is_bad(bad), 1);
        mark_set(bad);
        EXPECT_EQ(messages(), "Invalid mark letter\nInvalid mark letter\n");
    }
    jp_jump_line(20);
    FilePos twenty = top();
    mark_set('a');
    jp_jump_line(50);
    mark_set('A');
    const Mark* lower = mark_lookup('a');
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->entry, a_);
    EXPECT_EQ(lower->anchor.pos, twenty);
    EXPECT_EQ(lower->anchor.row, 1);
    EXPECT_NE(mark_lookup('A')->anchor.pos, twenty);
    mark_goto('a');
    EXPECT_EQ(top(), twenty);
    EXPECT_EQ(mark_is_bad('a'), 0);
    EXPECT_EQ(messages(), "");
}

TEST_F(MarksTest, ThePlacesWorkedOutWhenAsked) {
    jp_jump_line(30);
    struct Case {
        int c;
        FilePos pos;
        int row;
    };
    const Case cases[] = {{'^', 0, 0}, {'$', in_length(), screen_height - 1}, {'.', top(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.c));
        const Mark* m = mark_lookup(c.c);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->entry, a_);
        EXPECT_EQ(m->anchor.pos, c.pos);
        EXPECT_EQ(m->anchor.row, c.row);
    }
    mark_goto('^');
    EXPECT_EQ(top(), 0);
}

// A jump keeps the place it leaves; "''" goes back and forth. Before any
// jump, "''" goes to the start of the file.
TEST_F(MarksTest, TheLastPositionGoesBackAndForth) {
    sc_forward(15, 0, 0); // scrolling is no jump
    FilePos scrolled = top();
    EXPECT_NE(scrolled, 0);
    mark_goto('\'');
    EXPECT_EQ(top(), 0);
    mark_goto('\'');
    EXPECT_EQ(top(), scrolled);
    jp_jump_line(60);
    FilePos sixty = top();
    mark_goto('\'');
    EXPECT_EQ(top(), scrolled);
    mark_goto('\'');
    EXPECT_EQ(top(), sixty);
    EXPECT_EQ(messages(), "");
}

// A mark in another file opens that file at the marked place; the switch
// leaves "'" on the place left.
TEST_F(MarksTest, AMarkInAnotherFileOpensIt) {
    jp_jump_line(20);
    FilePos twenty = top();
    mark_set('m');
    ASSERT_EQ(switch_to(b_), 0);
    jp_jump_line(40);
    FilePos forty = top();
    EXPECT_EQ(mark_position('m'), NO_POS);
    EXPECT_EQ(messages(), "Mark not in current file\n");
    mark_goto('m');
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(cur_entry, a_) << filelist_name(cur_entry);
    EXPECT_EQ(top(), twenty);
    EXPECT_EQ(mark_position('m'), twenty);
    mark_goto('\'');
    EXPECT_EQ(cur_entry, b_);
    EXPECT_EQ(top(), forty);
    EXPECT_EQ(messages(), "");
}

// An entry that leaves the list takes its marks along, "'" included.
TEST_F(MarksTest, MarksOfARemovedEntryAreForgotten) {
    jp_jump_line(20);
    mark_set('k');
    ASSERT_EQ(switch_to(b_), 0);
    jp_jump_line(10);
    mark_set('q');
    ASSERT_EQ(mark_lookup('\'')->entry, a_);
    filelist_remove(a_);
    EXPECT_EQ(mark_lookup('k'), nullptr);
    EXPECT_EQ(messages(), "Mark not set\n");
    EXPECT_EQ(mark_lookup('\'')->anchor.pos, NO_POS);
    EXPECT_EQ(mark_lookup('q')->entry, b_);
}
