// The in-memory terminal: libvterm with its callbacks for bells, reverse
// video and answers, and the cells read back in the tests' own terms.
#include "support/vterm_screen.h"

#include <vterm.h>

#include <cstdint>

namespace {

// Encodes one code point as 1 to 4 UTF-8 bytes, chosen by its range. For example U+00E9 is below
// 0x800, so it gives 0xc0|(0xe9>>6) = 0xc3, then 0x80|(0xe9&0x3f) = 0xa9.
void append_utf8(std::string* out, uint32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xc0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xe0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3f)));
    } else {
        out->push_back(static_cast<char>(0xf0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
}

// The default colour of the side asked for gives PTY_DEFAULT, an indexed colour gives its palette
// index, and any other colour is packed by pty_rgb.
int color_of(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) {
        return PTY_DEFAULT;
    }
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return pty_rgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

} // namespace

// Static functions that libvterm calls with the VtermScreen as user data; being a friend, they
// update its private counters directly.
struct VtermCallbacks {
    static int bell(void* user) {
        static_cast<VtermScreen*>(user)->bells_++;
        return 1;
    }
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        auto* self = static_cast<VtermScreen*>(user);
        if (prop == VTERM_PROP_REVERSE) {
            // A flash counts only on a change into reverse video, so setting reverse again while
            // it is already on adds nothing.
            if (val->boolean && !self->reverse_video_) self->flashes_++;
            self->reverse_video_ = val->boolean;
        }
        return 1;
    }
    static void output(const char* bytes, size_t len, void* user) {
        auto* self = static_cast<VtermScreen*>(user);
        // Answers are dropped while no answer function has been set.
        if (self->answer_) self->answer_(bytes, len);
    }
};

// Only the settermprop and bell slots are filled. Damage, cursor moves, resizes and scrollback are
// ignored, and cells are read back on demand instead.
static const VTermScreenCallbacks VTERM_SCREEN_CALLBACKS = {
    nullptr, nullptr, nullptr, VtermCallbacks::settermprop, VtermCallbacks::bell,
    nullptr, nullptr, nullptr,
};

VtermScreen::VtermScreen(int rows, int cols, bool utf8) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, utf8);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &VTERM_SCREEN_CALLBACKS, this);
    // The hard reset comes after the callbacks are installed, with this object as their user data.
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(vt_, VtermCallbacks::output, this);
}

VtermScreen::~VtermScreen() {
    vterm_free(vt_);
}

void VtermScreen::write(const char* bytes, size_t count) {
    vterm_input_write(vt_, bytes, count);
}

Cell VtermScreen::cell(int r, int c) const {
    VTermScreenCell vc;
    Cell out;
    // A position libvterm cannot read gives a default Cell with empty text.
    if (!vterm_screen_get_cell(screen_, VTermPos{r, c}, &vc)) return out;
    // An empty cell reads as one blank, and chars[0] of -1 (the right half of a wide character)
    // leaves the text empty. Otherwise the base character and each combining character after it
    // are appended.
    if (vc.chars[0] == 0) {
        out.text.push_back(' ');
    } else if (vc.chars[0] != static_cast<uint32_t>(-1)) {
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i]; i++) {
            append_utf8(&out.text, vc.chars[i]);
        }
    }
    out.attrs.fg = color_of(vc.fg, true);
    out.attrs.bg = color_of(vc.bg, false);
    out.attrs.bold = vc.attrs.bold;
    out.attrs.underline = vc.attrs.underline != 0;
    out.attrs.reverse = vc.attrs.reverse;
    out.attrs.blink = vc.attrs.blink;
    out.attrs.italic = vc.attrs.italic;
    out.attrs.strike = vc.attrs.strike;
    return out;
}

void VtermScreen::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows_, cols_);
}

std::string VtermScreen::row(int r) const {
    std::string text;
    // Steps by each cell's width so the right half of a wide character is skipped. A width of 0
    // still advances by one, so the loop always ends.
    for (int c = 0; c < cols_;) {
        VTermScreenCell vc;
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &vc);
        text += cell(r, c).text;
        c += vc.width > 0 ? vc.width : 1;
    }
    // An all-blank row gives an empty string.
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

int VtermScreen::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row;
}

int VtermScreen::cursor_col() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col;
}
