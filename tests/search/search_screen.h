#pragma once
// The search tests' screen: an emulated terminal (support/emulated_screen.h),
// RETURN typed ahead for the messages that wait for a key, and files opened
// straight into the file list.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/events.h"
#include "commands/command_loop.h"
#include "commands/open_file.h"
#include "display/jump.h"
#include "display/line_numbers.h"
#include "display/position_table.h"
#include "input/file_list.h"
#include "search/search_run.h"
#include "support/emulated_screen.h"
#include "support/run_jorp.h"
#include "terminal/keyboard.h"

class SearchScreen : public ::testing::Test {
  protected:
    static constexpr int ROWS = 8; // 7 text rows and the prompt row
    static constexpr int COLS = 60;

    void SetUp() override {
        ASSERT_EQ(pipe(keys_), 0);
        keyboard_fd = keys_[0];
        ASSERT_EQ(write(keys_[1], "\r\r\r\r\r\r\r\r", 8), 8);
    }

    void TearDown() override {
        close_current();
        while (FileEntry* e = filelist_next(nullptr))
            filelist_remove(e);
        keyboard_fd = -1;
        close(keys_[0]);
        close(keys_[1]);
    }

    // Adds a file to the list; the first one added is opened.
    void add_file(const std::string& text) {
        std::string path = dir_.write("f" + std::to_string(files_++), text);
        FileEntry* e = filelist_insert(path.c_str(), filelist_prev(nullptr));
        if (cur_entry == nullptr) {
            ASSERT_EQ(open_entry(e), 0);
        }
    }

    void first_screen() {
        jp_jump_to(0, 1);
        output();
    }

    std::string output() { return screen_.output(); }
    std::vector<std::string> rows() { return screen_.rows(); }

    // Per cell of row r up to its text's end: '#' in standout (reverse
    // video), '.' otherwise.
    std::string marks(int r) {
        output();
        const VtermScreen& term = screen_.terminal();
        std::string out;
        for (int c = 0; c < static_cast<int>(term.row(r).size()); c++)
            out += term.cell(r, c).attrs.reverse ? '#' : '.';
        return out;
    }

    TempDir dir_;
    int files_ = 0;
    EmulatedScreen screen_{ROWS, COLS};
    int keys_[2] = {-1, -1};
};
