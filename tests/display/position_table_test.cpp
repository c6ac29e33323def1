// The screen position table: selectors, pushes at both ends, the row that
// shows a position, anchors and screen-row conversion.
#include "display/position_table.h"

#include <gtest/gtest.h>

#include "terminal/console.h"

namespace {

// A 25-row screen (24 text rows) whose first `rows` entries are 100, 200, ...
void fill_screen(int rows) {
    screen_height = 25;
    pt_init();
    pt_resize();
    for (int i = 0; i < 25; i++)
        pt_push_bottom(i < rows ? (i + 1) * 100 : NO_POS);
}

TEST(PositionTable, SelectorsReadTheirEntries) {
    fill_screen(25);
    EXPECT_EQ(pt_get(ROW_TOP), 100);
    EXPECT_EQ(pt_get(ROW_BOTTOM), 2400);       // entry 23
    EXPECT_EQ(pt_get(ROW_AFTER_BOTTOM), 2500); // entry 24
    EXPECT_EQ(pt_get(ROW_MIDDLE), 1300);       // entry 12
    EXPECT_EQ(pt_get(5), 600);
    EXPECT_EQ(pt_get(25), NO_POS);
    EXPECT_EQ(pt_get(-4), NO_POS);
}

TEST(PositionTable, FreshTableIsEmptyAndClearEmptiesIt) {
    screen_height = 25;
    pt_init();
    EXPECT_TRUE(pt_all_empty()); // nothing allocated yet
    EXPECT_EQ(pt_get(ROW_TOP), NO_POS);
    pt_resize();
    EXPECT_TRUE(pt_all_empty());
    pt_push_bottom(7);
    EXPECT_FALSE(pt_all_empty());
    EXPECT_EQ(pt_get(ROW_AFTER_BOTTOM), 7);
    pt_clear();
    EXPECT_TRUE(pt_all_empty());
}

TEST(PositionTable, PushesLoseTheEntryAtTheOtherEnd) {
    fill_screen(25);
    pt_push_top(50);
    EXPECT_EQ(pt_get(ROW_TOP), 50);
    EXPECT_EQ(pt_get(1), 100);
    EXPECT_EQ(pt_get(ROW_AFTER_BOTTOM), 2400); // 2500 was pushed out
    pt_push_bottom(2500);
    EXPECT_EQ(pt_get(ROW_TOP), 100); // 50 was pushed out
    EXPECT_EQ(pt_get(ROW_AFTER_BOTTOM), 2500);
}

TEST(PositionTable, RowOfPosition) {
    // The last line is on row 10: entries 0..9 rows, entry 10 the end of
    // the input, entries 11..24 NO_POS.
    fill_screen(11);
    struct Case {
        FilePos pos;
        int row;
    } const cases[] = {
        {99, -1},                                  // before the top row
        {100, 0},   {199, 0}, {200, 1}, {1099, 9}, // inside the last line
        {1100, -1},                                // the end of the input is no text row
        {5000, -1},                                // past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(pt_row_of(c.pos), c.row);
    }
}

TEST(PositionTable, RowOfOnAFullScreenStopsBeforeTheEntryAfterTheBottom) {
    fill_screen(25);
    EXPECT_EQ(pt_row_of(2499), 23);
    EXPECT_EQ(pt_row_of(2500), -1);
}

TEST(PositionTable, RowOfOnTinyTables) {
    screen_height = 1;
    pt_init();
    pt_resize();
    pt_push_bottom(0);
    EXPECT_EQ(pt_row_of(0), -1);
    EXPECT_EQ(pt_get(ROW_BOTTOM), NO_POS);
}

TEST(PositionTable, AnchorSkipsBlankRowsAtTheTop) {
    fill_screen(25);
    pt_push_top(NO_POS);
    pt_push_top(NO_POS);
    pt_push_top(NO_POS); // a jump near the start left three tilde rows
    ScreenAnchor a;
    pt_anchor(&a);
    EXPECT_EQ(a.pos, 100);
    EXPECT_EQ(a.row, 4);
    pt_clear();
    pt_anchor(&a);
    EXPECT_EQ(a.pos, NO_POS);
}

TEST(PositionTable, RowsEmpty) {
    fill_screen(3);
    EXPECT_FALSE(pt_rows_empty(0, 24));
    EXPECT_FALSE(pt_rows_empty(2, 2));
    EXPECT_TRUE(pt_rows_empty(3, 24));
    EXPECT_TRUE(pt_rows_empty(5, 4));   // first > last
    EXPECT_TRUE(pt_rows_empty(20, 99)); // clipped to the table
}

TEST(PositionTable, RowIndexOfScreenRows) {
    screen_height = 25;
    struct Case {
        int row;
        int index;
    } const cases[] = {
        {1, 0},   {0, 0},   {10, 9},  {24, 23}, {25, 23},   {1000, 23},
        {-1, 23}, {-2, 22}, {-24, 0}, {-25, 0}, {-1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(pt_row_index(c.row), c.index);
    }
}

} // namespace
