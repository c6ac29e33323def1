// The screen position table. jorp never keeps the text of the screen, only
// the input position at which each text row starts (entries 0..size - 2)
// and the start of the row after the bottom one (the last entry). Scrolling
// pushes entries in as it draws; jumps, prompts, marks and searches read
// them. Entries are FilePos; rows given to pt_row_index are 1-based screen
// rows, everything else speaks 0-based entry indexes.
#include "display/position_table.h"

#include <vector>

#include "terminal/console.h"

static std::vector<FilePos> pt_table;

static int pt_size() {
    return static_cast<int>(pt_table.size());
}

static int pt_index_of(int selector) {
    switch (selector) {
    case ROW_BOTTOM:
        return pt_size() - 2;
    case ROW_AFTER_BOTTOM:
        return pt_size() - 1;
    case ROW_MIDDLE:
        return (pt_size() - 1) / 2;
    default:
        return selector;
    }
}

FilePos pt_get(int selector) {
    int i = pt_index_of(selector);
    if (i < 0 || i >= pt_size()) return NO_POS;
    return pt_table[i];
}

void pt_push_bottom(FilePos pos) {
    if (pt_table.empty()) return;
    pt_table.erase(pt_table.begin());
    pt_table.push_back(pos);
}

void pt_push_top(FilePos pos) {
    if (pt_table.empty()) return;
    pt_table.pop_back();
    pt_table.insert(pt_table.begin(), pos);
}

void pt_clear() {
    for (FilePos& entry : pt_table)
        entry = NO_POS;
}

int pt_row_of(FilePos pos) {
    if (pt_size() <= 1 || pos < pt_table[0]) return -1;
    int r = 0;
    // NO_POS rows (tildes after the end) are passed: a position past the
    // end walks to the last entry and is not on the screen.
    while (r + 1 < pt_size() && pt_table[r + 1] <= pos)
        r++;
    return r == pt_size() - 1 ? -1 : r;
}

int pt_all_empty() {
    return pt_rows_empty(0, pt_size() - 1);
}

int pt_rows_empty(int first, int last) {
    if (first < 0) first = 0;
    if (last > pt_size() - 1) last = pt_size() - 1;
    for (int i = first; i <= last; i++)
        if (pt_table[i] != NO_POS) return 0;
    return 1;
}

void pt_anchor(ScreenAnchor* anchor) {
    *anchor = ScreenAnchor{};
    for (int i = 0; i < pt_size(); i++) {
        if (pt_table[i] != NO_POS) {
            anchor->pos = pt_table[i];
            anchor->row = i + 1;
            return;
        }
    }
}

void pt_resize() {
    pt_table.assign(screen_height > 0 ? screen_height : 0, NO_POS);
}

int pt_row_index(int row) {
    if (row < 0) row += screen_height;
    if (row > screen_height - 1) row = screen_height - 1;
    if (row < 1) row = 1;
    return row - 1;
}

void pt_init() {
    pt_table.clear();
}
