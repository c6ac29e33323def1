// The in-process screen of the display tests.
#include "support/emulated_screen.h"

#include <vterm.h>

#include "base/events.h"
#include "base/process.h"
#include "commands/command_loop.h"
#include "display/line_assembly.h"
#include "display/position_table.h"
#include "settings/option_table.h"
#include "support/modules.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"

EmulatedScreen::EmulatedScreen(int rows, int cols) : rows_(rows), cols_(cols) {
    reset_modules();
    screen_width = cols;
    screen_height = rows;
    pt_resize();
    horiz_shift = 0;
    pending_events = 0;
    jump_target_line = 0;
    stdout_is_terminal = 1;
    display_started = 1;
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

EmulatedScreen::~EmulatedScreen() {
    vterm_free(vt_);
}

std::string EmulatedScreen::output() {
    out_flush();
    std::string bytes = captured_.take();
    vterm_input_write(vt_, bytes.data(), bytes.size());
    return bytes;
}

std::string EmulatedScreen::row_text(int r) {
    std::vector<char> buffer(4 * static_cast<size_t>(cols_) + 1);
    VTermRect rect = {r, r + 1, 0, cols_};
    size_t n = vterm_screen_get_text(screen_, buffer.data(), buffer.size() - 1, rect);
    std::string row(buffer.data(), n);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

std::vector<std::string> EmulatedScreen::rows() {
    output();
    std::vector<std::string> out;
    for (int r = 0; r < rows_ - 1; r++)
        out.push_back(row_text(r));
    return out;
}

bool EmulatedScreen::standout(int r, int c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
    return VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 12;
}
