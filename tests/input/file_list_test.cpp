// The input-file list: unique names, indexes in list order, removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/file_list.h"

namespace {

// Walks the list from its head, where filelist_next(nullptr) starts, and checks that the indexes
// run 1, 2, 3 in list order, so every name comparison also checks the numbering.
std::vector<std::string> names_in_order() {
    std::vector<std::string> names;
    int expected_index = 1;
    for (FileEntry* e = filelist_next(nullptr); e; e = filelist_next(e)) {
        EXPECT_EQ(filelist_index(e), expected_index++) << e->name;
        names.push_back(filelist_name(e));
    }
    return names;
}

using Names = std::vector<std::string>;

class FileListTest : public ::testing::Test {
  protected:
    // Each test starts from an empty list; the checks on an empty walk depend on it.
    void SetUp() override { filelist_init(); }
};

} // namespace

TEST_F(FileListTest, InsertAppendsAndKeepsNamesUnique) {
    FileEntry* a = filelist_insert("a", nullptr);
    FileEntry* b = filelist_insert("b", a);
    FileEntry* c = filelist_insert("c", b);
    EXPECT_EQ(names_in_order(), (Names{"a", "b", "c"}));
    // A name already listed returns its existing entry, whatever the anchor, so the count stays 3
    // and b keeps index 2.
    EXPECT_EQ(filelist_insert("b", c), b);
    EXPECT_EQ(filelist_insert("b", nullptr), b);
    EXPECT_EQ(filelist_index(b), 2);
    EXPECT_EQ(filelist_count(), 3);
    EXPECT_EQ(filelist_get_anchor(a).pos, NO_POS);
}

TEST_F(FileListTest, InsertInTheMiddleAndAtTheHeadRenumbers) {
    FileEntry* a = filelist_insert("a", nullptr);
    filelist_insert("c", a);
    filelist_insert("b", a);
    // A null anchor inserts at the head: "0" lands before a, and b, inserted after a, lands
    // between a and c.
    filelist_insert("0", nullptr);
    EXPECT_EQ(names_in_order(), (Names{"0", "a", "b", "c"}));
}

TEST_F(FileListTest, RemoveRenumbersAndMovesTheCurrentEntry) {
    FileEntry* a = filelist_insert("a", nullptr);
    FileEntry* b = filelist_insert("b", a);
    FileEntry* c = filelist_insert("c", b);
    cur_entry = b;
    // Removing the current entry moves it to the one before; when the head goes (a), to the one
    // after (c); with nothing left, to null.
    filelist_remove(b);
    EXPECT_EQ(cur_entry, a);
    EXPECT_EQ(names_in_order(), (Names{"a", "c"}));
    cur_entry = a;
    filelist_remove(a);
    EXPECT_EQ(cur_entry, c);
    EXPECT_EQ(names_in_order(), (Names{"c"}));
    filelist_remove(c);
    EXPECT_EQ(cur_entry, nullptr);
    EXPECT_EQ(filelist_count(), 0);
    // A null entry is accepted and changes nothing.
    filelist_remove(nullptr);
}

TEST_F(FileListTest, WalkingStopsAtBothEnds) {
    EXPECT_EQ(filelist_next(nullptr), nullptr);
    EXPECT_EQ(filelist_prev(nullptr), nullptr);
    FileEntry* a = filelist_insert("a", nullptr);
    FileEntry* b = filelist_insert("b", a);
    // From null, next gives the head and prev the tail.
    EXPECT_EQ(filelist_next(nullptr), a);
    EXPECT_EQ(filelist_prev(nullptr), b);
    EXPECT_EQ(filelist_next(b), nullptr);
    EXPECT_EQ(filelist_prev(a), nullptr);
    EXPECT_EQ(filelist_neighbour(a), b);
    EXPECT_EQ(filelist_neighbour(b), a);
}

TEST_F(FileListTest, RemovingThePreviousEntryForgetsIt) {
    FileEntry* a = filelist_insert("a", nullptr);
    FileEntry* b = filelist_insert("b", a);
    cur_entry = b;
    prev_entry = a;
    // A previous-entry pointer to the removed entry is cleared, while the current entry is
    // untouched.
    filelist_remove(a);
    EXPECT_EQ(prev_entry, nullptr);
    EXPECT_EQ(cur_entry, b);
}
