// The in-process screen of the display and search tests.
#include "support/emulated_screen.h"

#include "display/position_table.h"
#include "support/modules.h"

// Runs in the constructor's initializer before the terminal is built, so every module is reset for
// this size and the position table is resized first. It returns rows as the terminal's height.
static int emulated_reset(int rows, int cols) {
    reset_modules_on_screen(rows, cols);
    pt_resize();
    return rows;
}

EmulatedScreen::EmulatedScreen(int rows, int cols) : term_(emulated_reset(rows, cols), cols) {}

std::string EmulatedScreen::output() {
    std::string bytes = captured_.take();
    term_.write(bytes);
    return bytes;
}

// Stops one row short, leaving out the bottom (prompt) row.
std::vector<std::string> EmulatedScreen::rows() {
    output();
    std::vector<std::string> out;
    for (int r = 0; r < term_.rows() - 1; r++)
        out.push_back(term_.row(r));
    return out;
}
