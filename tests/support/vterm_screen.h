#pragma once
// A terminal in memory (libvterm) that tests feed jorp's output to and read
// back as a person would see it: cells with their text and colours, rows of
// text, the cursor, bells and reverse video. The pty harness, the screen
// tests of the display and the width tests all read the screen through it.

#include <cstddef>
#include <functional>
#include <string>

// A cell colour: the terminal's palette index 0..255 (ANSI order: 1 red,
// 4 blue, 9..15 the bright ones, 16..255 the rest of the 256), the
// terminal's default colour, or a 24-bit colour made by pty_rgb.
constexpr int PTY_DEFAULT = -1;
constexpr int PTY_RGB = 0x1000000;
constexpr int pty_rgb(int r, int g, int b) {
    return PTY_RGB | r << 16 | g << 8 | b;
}

struct CellAttrs {
    int fg = PTY_DEFAULT;
    int bg = PTY_DEFAULT;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool blink = false;
    bool italic = false;
    bool strike = false;
    bool operator==(const CellAttrs&) const = default;
};
std::string describe(const CellAttrs& a);

struct Cell {
    std::string text; // UTF-8; empty for the right half of a wide character
    CellAttrs attrs;
};

class VtermScreen {
  public:
    VtermScreen(int rows, int cols, bool utf8 = true);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void write(const char* bytes, size_t count);
    void write(const std::string& bytes) { write(bytes.data(), bytes.size()); }
    // Where the terminal's own answers (to queries) go.
    void set_answer(std::function<void(const char*, size_t)> answer) {
        answer_ = std::move(answer);
    }

    // The window takes a new size; text is kept where it still fits.
    void resize(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    std::string row(int r) const; // trailing blanks removed
    Cell cell(int r, int c) const;
    int cursor_row() const;
    int cursor_col() const;
    int bells() const { return bells_; }
    int flashes() const { return flashes_; }
    bool reverse_video() const { return reverse_video_; }

  private:
    int rows_, cols_;
    struct VTerm* vt_ = nullptr;
    struct VTermScreen* screen_ = nullptr;
    int bells_ = 0, flashes_ = 0;
    bool reverse_video_ = false;
    std::function<void(const char*, size_t)> answer_;
    friend struct VtermCallbacks;
};
