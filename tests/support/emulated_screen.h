#pragma once
// For tests that drive the display in process: every module reset, the
// display started on a screen of the given size, and what jorp writes to
// descriptor 1 fed to a terminal emulator (libvterm) whose cells the test
// reads back.

#include <string>
#include <vector>

#include "support/captured_fd.h"

struct VTerm;
struct VTermScreen;

class EmulatedScreen {
  public:
    EmulatedScreen(int rows, int cols);
    ~EmulatedScreen();
    EmulatedScreen(const EmulatedScreen&) = delete;
    EmulatedScreen& operator=(const EmulatedScreen&) = delete;
    // Everything written since the last call, also fed to the terminal.
    std::string output();
    // Row r (from 0) as the terminal shows it, without trailing blanks.
    std::string row_text(int r);
    // The text rows: all but the bottom one.
    std::vector<std::string> rows();
    // Whether the cell is in standout: bright white on bright blue, which
    // the terminal knows as colour 12.
    bool standout(int r, int c);

  private:
    int rows_;
    int cols_;
    CapturedFd captured_{1};
    VTerm* vt_;
    VTermScreen* screen_;
};
