// Resizing the terminal while paging: jorp measures the terminal again and
// paints the screen anew from the same top line, so that the screen equals
// a fresh start at the new size moved to that line.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

// Lines of 6 to 39 columns: one row each at every width tried.
std::string short_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; i++)
        text += "line " + std::to_string(i) + " " + std::string(i % 30, '.') + "\n";
    return text;
}

PtyRun run_on(const std::string& file, int rows, int cols) {
    PtyRun run;
    run.args = {file};
    run.rows = rows;
    run.cols = cols;
    return run;
}

// Everything the screen shows now, cursor included.
ScreenGrid grid_of(const PtyScreen& screen) {
    ScreenGrid grid;
    for (int r = 0; r < screen.rows(); r++)
        grid.rows.push_back(screen.row(r));
    grid.cursor_row = screen.cursor_row();
    grid.cursor_col = screen.cursor_col();
    return grid;
}

} // namespace

TEST(ResizeTest, TheScreenEqualsAFreshStartAtTheNewSize) {
    TempDir dir;
    std::string file = dir.write("lines.txt", short_lines(300));
    struct Size {
        int rows;
        int cols;
    };
    for (Size size : {Size{10, 40}, Size{50, 132}}) {
        SCOPED_TRACE(testing::Message() << size.rows << "x" << size.cols);
        PtyScreen fresh(run_on(file, size.rows, size.cols));
        ASSERT_TRUE(fresh.wait_idle()) << fresh.dump();
        fresh.send("jjjjj");
        ASSERT_TRUE(fresh.wait_for([&] { return fresh.row(0) == "line 6 ......"; }))
            << fresh.dump();
        ASSERT_TRUE(fresh.wait_idle()) << fresh.dump();

        PtyScreen jorp(run_on(file, 24, 80));
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.send("jjjjj");
        ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(0) == "line 6 ......"; })) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.resize(size.rows, size.cols);
        EXPECT_TRUE(screen_is(jorp, grid_of(fresh)));
        jorp.send("q");
        EXPECT_EQ(jorp.wait_exit(), 0);
    }
}

// Going on after the resize pages by the new height.
TEST(ResizeTest, PagingGoesOnAtTheNewHeight) {
    TempDir dir;
    std::string file = dir.write("lines.txt", short_lines(300));
    PtyScreen jorp(run_on(file, 24, 80));
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.resize(10, 40);
    ASSERT_TRUE(jorp.wait_for([&] { return jorp.row(8).rfind("line 9 ", 0) == 0; })) << jorp.dump();
    jorp.send(" ");
    EXPECT_TRUE(jorp.wait_for([&] {
        return jorp.row(0).rfind("line 10 ", 0) == 0 && jorp.row(8).rfind("line 18 ", 0) == 0;
    })) << jorp.dump();
}
