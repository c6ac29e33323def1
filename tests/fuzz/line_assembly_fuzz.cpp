// Line assembly over arbitrary files, through the row reader and the
// output to a captured terminal, under every character set, -r, -R, -u,
// -U, -J, -N, -S, shifts and tab widths. Every row, read forward or
// backward, fits the screen. Except under -r, the bytes the terminal gets
// for a row hold no control byte but -u's backspace and carriage return,
// and no escape sequence but jorp's own: SGR sequences exactly as jorp
// writes them (so under -R the input's colours arrive rewritten, never as
// they stand) and the clear to the end of the row.
#include <fcntl.h>

#include <string>
#include <vector>

#include "base/events.h"
#include "display/line_assembly.h"
#include "display/line_reader.h"
#include "fuzz/fuzz_charset.h"
#include "fuzz/fuzz_check.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "platform/terminal.h"
#include "settings/option_table.h"
#include "support/captured_fd.h"
#include "support/modules.h"
#include "terminal/console.h"
#include "terminal/output.h"
#include "terminal/sgr.h"

namespace {

constexpr size_t LA_FUZZ_ROWS = 400;

std::string la_fuzz_where;

// The SGR sequence at the front of s as jorp writes it, or the clear to
// the end of the row; its length, or 0 when it is something else.
size_t la_fuzz_own_sequence(const std::string& s, size_t at) {
    if (s.compare(at, 3, TERM_CLEAR_EOL) == 0) return 3;
    size_t end = s.find_first_not_of("0123456789;:", at + 2);
    if (s.compare(at, 2, "\033[") != 0 || end == std::string::npos || s[end] != 'm') return 0;
    TermSgr sgr;
    std::string params = s.substr(at + 2, end - at - 2);
    if (sgr_apply(&sgr, params.data(), params.size()) != 0) return 0;
    char own[TERM_SEQ_MAX];
    size_t n = term_sgr(own, sgr);
    return s.compare(at, end + 1 - at, own, n) == 0 ? end + 1 - at : 0;
}

// The first control a terminal would act on at s[at], or -1 and the bytes
// of the character there.
long la_fuzz_control(const std::string& s, size_t at, size_t* length) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
    size_t left = s.size() - at;
    *length = 1;
    if (*p < 0x20 || *p == 0x7f) return *p;
    if (*p < 0x80) return -1;
    if (!cs_utf8_active) return *p < 0xa0 ? *p : -1;
    size_t n = static_cast<size_t>(u8_length(*p));
    if (n < 2 || left < n || !u8_valid(p)) return -1;
    *length = n;
    long c = u8_decode(p);
    return c < 0xa0 ? c : -1;
}

// A row may end with the newline jorp writes after a row that does not
// fill the screen's width (then only sequences follow); nothing else may
// move the cursor to another row.
void la_fuzz_check_bytes(const std::string& bytes) {
    bool row_ended = false;
    for (size_t at = 0; at < bytes.size();) {
        size_t length = 0;
        long c = la_fuzz_control(bytes, at, &length);
        if (c == 0x1b) length = la_fuzz_own_sequence(bytes, at);
        bool newline = c == '\r' && bytes.compare(at, 2, "\r\n") == 0 && !row_ended;
        if (newline) length = 2;
        bool allowed = (c < 0 && !row_ended) || (c == 0x1b && length > 0) || newline ||
                       (opt_underline_special == 1 && (c == '\b' || c == '\r') && !row_ended);
        FUZZ_CHECK(allowed, "control " + std::to_string(c) + " at " + std::to_string(at) + " of " +
                                fuzz_quote(bytes) + " for " + la_fuzz_where);
        row_ended = row_ended || newline;
        at += length > 0 ? length : 1;
    }
}

// The finished row to the terminal, and what the terminal got for it.
std::string la_fuzz_output(CapturedFd* screen, int row) {
    std::vector<unsigned char> bytes;
    std::vector<CharAttr> attrs;
    for (size_t i = 0;; i++) {
        LaCell cell = la_cell_at(i);
        bytes.push_back(cell.ch);
        attrs.push_back(cell.attr);
        if (cell.ch == 0) break;
    }
    con_goto_row(row % (screen_height - 1));
    screen->take();
    out_line(bytes.data(), attrs.data());
    return screen->take();
}

// -r sends the input as it stands and sets no limit on a row: what the
// terminal makes of it is the user's choice.
void la_fuzz_row(CapturedFd* screen, int row, FilePos start) {
    long columns = la_used_columns();
    FUZZ_CHECK(columns <= screen_width || opt_raw_control_chars == 1,
               "row " + std::to_string(row) + " at " + std::to_string(start) + " takes " +
                   std::to_string(columns) + " columns for " + la_fuzz_where);
    std::string bytes = la_fuzz_output(screen, row);
    if (opt_raw_control_chars != 1) la_fuzz_check_bytes(bytes);
}

// Settings from three bytes; what they are, for messages.
std::string la_fuzz_settings(int a, int b, int c) {
    const char* charset = fuzz_charset(a);
    opt_raw_control_chars = (a / 3) % 3;
    opt_underline_special = (a / 9) % 3;
    opt_status_column = (a / 27) % 2;
    opt_line_numbers = (a / 54) % 2 ? 2 : 1;
    screen_width = 10 + b % 80;
    opt_chop_long_lines = c & 1;
    horiz_shift = (c >> 1) % 4 * 7;
    tab_stops[0] = 0;
    tab_stop_count = 1;
    tab_interval = 1 + (c >> 3) % 8;
    esc_init();
    la_init();
    return std::string(charset) + " -r" + std::to_string(opt_raw_control_chars) + " -u" +
           std::to_string(opt_underline_special) + " -J" + std::to_string(opt_status_column) +
           " -n" + std::to_string(opt_line_numbers) + " -S" + std::to_string(opt_chop_long_lines) +
           " shift " + std::to_string(horiz_shift) + " tabs " + std::to_string(tab_interval) +
           " width " + std::to_string(screen_width);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_scratch_file("input");
    FuzzInput in(data, size);
    int a = in.byte();
    int b = in.byte();
    int c = in.byte();
    std::string text = in.rest();
    fuzz_write_file(path, text);

    CapturedFd screen(1);
    reset_modules_on_screen(25, 80);
    pending_events = 0;
    la_fuzz_where = la_fuzz_settings(a, b, c) + ": " + fuzz_quote(text);
    // No file list entry: the input's state is then freed when it closes,
    // even for an empty file, whose state an entry would keep.
    cur_entry = nullptr;
    in_attach(open(path.c_str(), O_RDONLY), IN_SEEKABLE);

    FilePos pos = 0;
    for (size_t row = 0; row < LA_FUZZ_ROWS; row++) {
        FilePos next = lr_forward_row(pos);
        if (next == NO_POS) break;
        la_fuzz_row(&screen, static_cast<int>(row), pos);
        FUZZ_CHECK(next > pos, "no progress at " + std::to_string(pos) + " for " + la_fuzz_where);
        pos = next;
    }
    for (size_t row = 0; row < LA_FUZZ_ROWS && pos != NO_POS; row++) {
        FilePos start = lr_backward_row(pos);
        if (start == NO_POS) break;
        la_fuzz_row(&screen, static_cast<int>(row), start);
        FUZZ_CHECK(start < pos,
                   "no progress back at " + std::to_string(pos) + " for " + la_fuzz_where);
        pos = start;
    }
    in_close();
    return 0;
}
