#pragma once
// An in-process screen for the search tests: every module reset, a small
// terminal emulated by libvterm fed with what jorp writes to descriptor 1,
// and files opened straight into the file list.
#include <fcntl.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_loop.h"
#include "core/keyboard.h"
#include "core/startup.h"
#include "display/jump.h"
#include "display/line_numbers.h"
#include "display/position_table.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "input/open_file.h"
#include "options/option_handlers.h"
#include "search/search_run.h"
#include "support/captured_fd.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "terminal/console.h"
#include "terminal/output.h"

class SearchScreen : public ::testing::Test {
  protected:
    static constexpr int ROWS = 8; // 7 text rows and the prompt row
    static constexpr int COLS = 60;

    void SetUp() override {
        reset_modules();
        screen_width = COLS;
        screen_height = ROWS;
        pt_resize();
        horiz_shift = 0;
        pending_events = 0;
        jump_target_line = 0;
        stdout_is_terminal = 1;
        display_started = 1;
        vt_ = vterm_new(ROWS, COLS);
        vterm_set_utf8(vt_, 1);
        vt_screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(vt_screen_, 1);
        // Messages wait for a key: RETURN is typed ahead for each.
        ASSERT_EQ(pipe(keys_), 0);
        keyboard_fd = keys_[0];
        ASSERT_EQ(write(keys_[1], "\r\r\r\r\r\r\r\r", 8), 8);
    }

    void TearDown() override {
        close_current();
        while (FileEntry* e = filelist_next(nullptr))
            filelist_remove(e);
        vterm_free(vt_);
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

    // Lines "line 1" ... with the given texts put on the numbered lines.
    static std::string numbered(int count) {
        std::string text;
        for (int i = 1; i <= count; i++)
            text += "line " + std::to_string(i) + "\n";
        return text;
    }

    void first_screen() {
        jp_jump_to(0, 1);
        output();
    }

    // Everything written since the last call, also fed to the terminal.
    std::string output() {
        out_flush();
        std::string bytes = screen_.take();
        vterm_input_write(vt_, bytes.data(), bytes.size());
        return bytes;
    }

    std::string row_text(int r) {
        char buffer[4 * COLS + 1];
        VTermRect rect = {r, r + 1, 0, COLS};
        size_t n = vterm_screen_get_text(vt_screen_, buffer, sizeof buffer - 1, rect);
        std::string row(buffer, n);
        row.erase(row.find_last_not_of(' ') + 1);
        return row;
    }

    // The text rows as the terminal shows them.
    std::vector<std::string> rows() {
        output();
        std::vector<std::string> out;
        for (int r = 0; r < ROWS - 1; r++)
            out.push_back(row_text(r));
        return out;
    }

    // Per cell of row r up to its text's end: '#' in standout (bright white
    // on bright blue, colour 12 to the terminal), '.' otherwise.
    std::string marks(int r) {
        output();
        std::string text = row_text(r);
        std::string out;
        for (int c = 0; c < static_cast<int>(text.size()); c++) {
            VTermScreenCell cell;
            vterm_screen_get_cell(vt_screen_, VTermPos{r, c}, &cell);
            bool standout = VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 12;
            out += standout ? '#' : '.';
        }
        return out;
    }

    // The message on the bottom row, without its "  (press RETURN)".
    std::string bottom() {
        output();
        return row_text(ROWS - 1);
    }

    TempDir dir_;
    int files_ = 0;
    CapturedFd screen_{1};
    VTerm* vt_ = nullptr;
    VTermScreen* vt_screen_ = nullptr;
    int keys_[2] = {-1, -1};
};
