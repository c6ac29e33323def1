// Line numbers: counting from the nearer known point in both directions
// over a real file and a pipe, the point cache and what it drops, the
// interrupt, and the line number of a screen row.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "display/line_numbers.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "settings/option_table.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/repaint.h"

namespace {

// Lines of every length from empty to several blocks long, so that lines
// begin and end on both sides of block edges.
std::string mixed_lines(int count) {
    std::mt19937 random(7);
    std::string text;
    for (int i = 0; i < count; i++) {
        int length = static_cast<int>(random() % 120);
        if (i % 97 == 0) length = 20000;
        if (i % 13 == 0) length = 0;
        text.append(static_cast<size_t>(length), static_cast<char>('a' + i % 26));
        text += '\n';
    }
    return text;
}

// The reference answer: 1 + newlines before pos.
LineNo line_of(const std::string& text, FilePos pos) {
    LineNo n = 1;
    for (FilePos i = 0; i < pos; i++)
        n += text[static_cast<size_t>(i)] == '\n';
    return n;
}

std::vector<FilePos> line_starts(const std::string& text) {
    std::vector<FilePos> starts{0};
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '\n' && i + 1 < text.size()) starts.push_back(static_cast<FilePos>(i + 1));
    return starts;
}

class LineNumbersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_modules();
        repaint_done();
        cur_entry = filelist_insert("input", nullptr);
    }
    void TearDown() override {
        in_close();
        if (pipe_ != nullptr) pclose(pipe_);
    }
    void attach_file(const std::string& text) {
        int fd = open(dir_.write("input", text).c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        in_attach(fd, IN_SEEKABLE);
    }
    // A pipe that keeps only its last 8 blocks (-B off, -b 64).
    void attach_pipe(const std::string& text) {
        std::string path = dir_.write("input", text);
        pipe_ = popen(("cat " + path).c_str(), "r");
        ASSERT_NE(pipe_, nullptr);
        opt_auto_buffers = 0;
        in_set_max_blocks(64);
        in_attach(fileno(pipe_), 0);
    }
    TempDir dir_;
    FILE* pipe_ = nullptr;
};

} // namespace

TEST_F(LineNumbersTest, FindGivesTheLineHoldingAnyPosition) {
    std::string text = mixed_lines(400);
    attach_file(text);
    FilePos length = static_cast<FilePos>(text.size());
    // Positions in a jumbled order, so that counts start from cached points
    // on either side, forward and backward.
    std::vector<FilePos> positions;
    std::mt19937 random(3);
    for (int i = 0; i < 300; i++)
        positions.push_back(static_cast<FilePos>(random() % (length + 1)));
    for (FilePos p : line_starts(text))
        positions.push_back(p);
    std::shuffle(positions.begin(), positions.end(), random);
    for (FilePos p : positions) {
        SCOPED_TRACE(p);
        ASSERT_EQ(ln_find(p), line_of(text, p));
    }
    EXPECT_EQ(ln_find(length + 1), 0) << "past the end";
    EXPECT_EQ(ln_find(0), 1);
    EXPECT_EQ(ln_find(NO_POS), 0);
    opt_line_numbers = 0;
    EXPECT_EQ(ln_find(length / 2), 0) << "with -n";
}

TEST_F(LineNumbersTest, FindInsideAShortFile) {
    struct Case {
        const char* text;
        FilePos pos;
        LineNo line;
    };
    const Case cases[] = {
        {"a\nbb\nccc\nd\ne\nf\nseventh line\n", 21, 7}, // the middle of line 7
        {"a\nbb\nccc\nd\ne\nf\nseventh line\n", 15, 7}, // its first byte
        {"a\nbb\nccc\nd\ne\nf\nseventh line\n", 14, 6}, // the newline before it
        {"a\nbb\nccc\nd\ne\nf\nseventh line\n", 28, 8}, // the end, after a newline
        {"a\nbb\nccc\nd\ne\nf\nseventh line\n", 29, 0}, // past the end
        {"a\nb", 3, 3},                                 // the end of an unfinished line
        {"a\nb", 2, 2},
        {"\n\n\n", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " @" << c.pos);
        ln_init();
        in_close();
        attach_file(c.text);
        EXPECT_EQ(ln_find(c.pos), c.line);
    }
}

TEST_F(LineNumbersTest, FindPosGivesEveryLineStart) {
    for (const char* ending : {"\n", ""}) {
        SCOPED_TRACE(*ending ? "final newline" : "no final newline");
        std::string text = mixed_lines(300) + "last" + ending;
        ln_init();
        in_close();
        attach_file(text);
        std::vector<FilePos> starts = line_starts(text);
        std::vector<LineNo> order;
        for (size_t i = 0; i < starts.size(); i++)
            order.push_back(static_cast<LineNo>(i + 1));
        std::shuffle(order.begin(), order.end(), std::mt19937(5));
        for (LineNo line : order)
            ASSERT_EQ(ln_find_pos(line), starts[static_cast<size_t>(line - 1)]) << line;
        LineNo last = static_cast<LineNo>(starts.size());
        EXPECT_EQ(ln_find_pos(last + 1), static_cast<FilePos>(text.size()))
            << "just after the last line";
        EXPECT_EQ(ln_find_pos(last + 2), NO_POS);
        EXPECT_EQ(ln_find_pos(1), 0);
        EXPECT_EQ(ln_find_pos(-4), 0);
    }
}

TEST_F(LineNumbersTest, FindPosWorksWithLineNumbersOff) {
    attach_file("one\ntwo\nthree\n");
    opt_line_numbers = 0;
    EXPECT_EQ(ln_find_pos(3), 8);
}

// On a pipe whose first blocks are gone, only a count from a point near the
// target can succeed: going back ten lines from a cached point far into the
// input counts backward from it, and ten lines on counts forward from it.
TEST_F(LineNumbersTest, CountsFromTheNearerCachedPoint) {
    std::string text;
    for (int i = 1; i <= 20000; i++)
        text += "line " + std::to_string(i) + "\n";
    attach_pipe(text);
    std::vector<FilePos> starts = line_starts(text);
    FilePos far = starts[15000 - 1];
    EXPECT_EQ(ln_find(far), 15000);
    ASSERT_NE(in_seek(0), 0) << "the start of the pipe should be gone";
    EXPECT_EQ(ln_find(starts[14990 - 1] + 2), 14990);
    EXPECT_EQ(ln_find_pos(14980), starts[14980 - 1]);
    EXPECT_EQ(ln_find(starts[15010 - 1]), 15010);
    EXPECT_EQ(ln_find_pos(15020), starts[15020 - 1]);
    EXPECT_EQ(ln_find(starts[10 - 1]), 0) << "counting from the start cannot work";
}

TEST_F(LineNumbersTest, CacheDropsTheMostCrowdedPointNeverTheStart) {
    // 199 points: a crowded pair near 50000, the rest 1000 apart.
    for (LineNo i = 1; i <= 197; i++)
        ln_cache_add(i + 1, i * 1000);
    ln_cache_add(500, 50010);
    ln_cache_add(501, 50020);
    ASSERT_EQ(ln_cache_points().size(), 200u);
    // A 200th point makes room by dropping the point whose neighbours are
    // closest: 50010 (neighbours 50000 and 50020) and 50020 (50010 and
    // 51000) compete; 50010's gap is 20.
    ln_cache_add(1000, 150500);
    std::vector<LnPoint> points = ln_cache_points();
    ASSERT_EQ(points.size(), 200u);
    EXPECT_EQ(points[0].pos, 0);
    EXPECT_EQ(points[0].line, 1);
    for (const LnPoint& p : points)
        EXPECT_NE(p.pos, 50010);
    bool kept_new = false;
    for (const LnPoint& p : points)
        kept_new |= p.pos == 150500;
    EXPECT_TRUE(kept_new);

    // Points crowding the start: the start is never dropped, and neither is
    // the last point.
    for (LineNo i = 1; i <= 50; i++)
        ln_cache_add(10000 + i, i);
    points = ln_cache_points();
    EXPECT_EQ(points.size(), 200u);
    EXPECT_EQ(points[0].pos, 0);
    EXPECT_EQ(points.back().pos, 197000);
    for (size_t i = 1; i < points.size(); i++)
        EXPECT_LT(points[i - 1].pos, points[i].pos);
}

TEST_F(LineNumbersTest, CacheIgnoresPointsItAlreadyHas) {
    ln_cache_add(5, 40);
    ln_cache_add(5, 40);
    EXPECT_EQ(ln_cache_points().size(), 2u);
    ln_cache_add(5, 80); // line 5 is known before 80
    EXPECT_EQ(ln_cache_points().size(), 2u);
    ln_cache_add(6, 50);
    EXPECT_EQ(ln_cache_points().size(), 3u);
    ln_cache_reset();
    EXPECT_EQ(ln_cache_points().size(), 1u);
}

TEST_F(LineNumbersTest, InterruptTurnsLineNumbersOff) {
    struct Case {
        int setting;
        int repaint;
    };
    for (Case c : {Case{1, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.setting);
        ln_init();
        in_close();
        attach_file(mixed_lines(200));
        opt_line_numbers = c.setting;
        repaint_done();
        pending_events = PENDING_INTERRUPT;
        EXPECT_EQ(ln_find(5000), 0);
        EXPECT_EQ(opt_line_numbers, 0);
        EXPECT_EQ(repaint_pending, c.repaint);
        pending_events = 0;
        EXPECT_EQ(ln_find(5000), 0) << "they stay off";
    }
    opt_line_numbers = 1;
    pending_events = PENDING_INTERRUPT;
    EXPECT_EQ(ln_find_pos(50), NO_POS);
    EXPECT_EQ(opt_line_numbers, 1) << "an interrupted go-to-line leaves the setting";
}

TEST_F(LineNumbersTest, LineOfARow) {
    std::string text = "one\ntwo\nthree\nfour\n"; // starts 0 4 8 14, length 19
    attach_file(text);
    screen_height = 6; // text rows 0..4, entry 5 after the bottom
    pt_resize();
    EXPECT_EQ(ln_of_row(ROW_TOP), 4) << "an empty screen gives the last line";
    for (FilePos p :
         {FilePos{NO_POS}, FilePos{4}, FilePos{8}, FilePos{NO_POS}, FilePos{19}, FilePos{NO_POS}})
        pt_push_bottom(p);
    struct Case {
        int row;
        LineNo line;
    };
    const Case cases[] = {
        {ROW_TOP, 2}, // an empty row takes the next set one
        {1, 2},          {2, 3},
        {3, 4},                                 // the end of the input: the last line
        {ROW_BOTTOM, 4}, {ROW_AFTER_BOTTOM, 4}, // empty, named by selector
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(ln_of_row(c.row), c.line);
    }
}
