#pragma once
// Test helpers for line assembly: settings in one record, one row built from
// bytes, and a whole line folded into rows the way the forward row reader
// feeds it (each row built by feeding its line from the start).

#include <string>
#include <vector>

#include "base/types.h"
#include "commands/command_loop.h"
#include "display/line_assembly.h"
#include "display/line_numbers.h"
#include "options/option_handlers.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "text/charset.h"
#include "text/escape_chars.h"

struct LaSettings {
    int width = 80;
    const char* charset = "ascii";
    int raw = 0;     // -r 1, -R 2
    int special = 0; // -u 1, -U 2
    int status = 0;  // -J
    int numbers = 1; // -N 2
    int shift = 0;   // horiz_shift
    int tilde = 1;
};

inline void la_setup(const LaSettings& s) {
    screen_width = s.width;
    opt_raw_control_chars = s.raw;
    opt_underline_special = s.special;
    opt_status_column = s.status;
    opt_line_numbers = s.numbers;
    opt_tilde = s.tilde;
    tab_stops[0] = 0;
    tab_stop_count = 1;
    tab_interval = 8;
    cs_init();
    cs_select_named(s.charset, 1);
    ln_init();
    esc_init();
    la_init();
    horiz_shift = s.shift;
}

// One letter per cell attribute: "." plain, "u" underline, "b" bold, "B"
// both, "a" escape sequence, "x" printable form, "m" match, "?" other.
inline char la_attr_letter(CharAttr a) {
    switch (a) {
    case 0:
        return '.';
    case CA_UNDERLINE:
        return 'u';
    case CA_BOLD:
        return 'b';
    case CA_UNDERLINE | CA_BOLD:
        return 'B';
    case CA_ANSI:
        return 'a';
    case CA_BINARY:
        return 'x';
    case CA_MATCH:
        return 'm';
    default:
        return '?';
    }
}

struct LaRow {
    std::string text;  // the cells' bytes, up to the ending NUL
    std::string attrs; // one letter per cell
    long columns = 0;  // columns used, margin included
    int more = 0;      // what the byte that filled the row returned
    size_t start = 0;  // index in the line of the row's first byte
};

inline LaRow la_read_row() {
    LaRow row;
    for (size_t i = 0;; ++i) {
        LaCell cell = la_cell_at(i);
        if (cell.ch == 0) break;
        row.text += static_cast<char>(cell.ch);
        row.attrs += la_attr_letter(cell.attr);
    }
    row.columns = la_used_columns();
    return row;
}

// Feeds bytes into a fresh row (margin for position 0) until one does not
// fit, then finishes the row.
inline LaRow la_assemble(const std::string& bytes) {
    la_begin_line();
    la_put_margin(1, 0); // line 1, unmarked
    int more = 0;
    for (size_t i = 0; i < bytes.size() && more == 0; ++i)
        more = la_append_byte(static_cast<unsigned char>(bytes[i]), 0);
    la_finish_line(more == 0, 1);
    LaRow row = la_read_row();
    row.more = more;
    return row;
}

// Builds the row of a one-line input that starts at byte start: feeds the
// line from its beginning up to start (dropping the content of rows that
// fill), then the row itself. *next is where the following row starts, or
// bytes.size() when the row ends the line.
inline LaRow la_assemble_at(const std::string& bytes, size_t start, size_t* next) {
    la_begin_line();
    la_put_margin(1, 0); // line 1, unmarked
    size_t i = 0;
    while (i < start) {
        int n = la_append_byte(static_cast<unsigned char>(bytes[i]), 0);
        ++i;
        if (n > 0) {
            la_shift_all();
            i -= static_cast<size_t>(n);
        }
    }
    la_flush_pending();
    la_shift_all();
    *next = bytes.size();
    bool ends_line = true;
    for (; i < bytes.size(); ++i) {
        int n = la_append_byte(static_cast<unsigned char>(bytes[i]), 0);
        if (n > 0) {
            *next = i + 1 - static_cast<size_t>(n);
            ends_line = false;
            break;
        }
    }
    if (ends_line) {
        int n = la_flush_pending();
        if (n > 0) {
            *next = bytes.size() - static_cast<size_t>(n);
            ends_line = false;
        }
    }
    la_finish_line(ends_line, 1);
    LaRow row = la_read_row();
    row.start = start;
    return row;
}

// Every row of a one-line input, folded at the screen width.
inline std::vector<LaRow> la_fold(const std::string& bytes) {
    std::vector<LaRow> rows;
    size_t start = 0;
    do {
        size_t next = 0;
        rows.push_back(la_assemble_at(bytes, start, &next));
        if (next <= start) break; // no progress: a fault the tests report
        start = next;
    } while (start < bytes.size());
    return rows;
}
