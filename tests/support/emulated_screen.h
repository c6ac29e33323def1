#pragma once
// For tests that drive the display in process: every module reset, the
// display started on a screen of the given size, and what jorp writes to
// descriptor 1 fed to a terminal in memory (support/vterm_screen.h) whose
// cells the test reads back.

#include <string>
#include <vector>

#include "support/captured_fd.h"
#include "support/vterm_screen.h"

class EmulatedScreen {
  public:
    EmulatedScreen(int rows, int cols);
    EmulatedScreen(const EmulatedScreen&) = delete;
    EmulatedScreen& operator=(const EmulatedScreen&) = delete;
    // Everything written since the last call, also fed to the terminal.
    std::string output();
    // The text rows (all but the bottom one) as the terminal shows them.
    std::vector<std::string> rows();
    const VtermScreen& terminal() const { return term_; }

  private:
    CapturedFd captured_{1};
    VtermScreen term_;
};
