// The command line's text and its picture on the bottom row. The text is
// at most CMDLINE_MAX_TEXT bytes; a character is one byte, or a well-formed
// UTF-8 sequence in UTF-8 mode. The picture starts after the prompt and
// scrolls sideways when the text is wider than the room; the last column
// is never written, since the console moves to the next row when a write
// fills it. Keys and editing actions are in cmdline_keys.cpp.
#include "commands/cmdline.h"

#include <cstring>
#include <string>

#include "commands/cmdline_parts.h"
#include "commands/history.h"
#include "terminal/console.h"
#include "terminal/output.h"
#include "text/charset.h"

static char cmdline_buffer[CMDLINE_BUFFER_SIZE];
static int cmdline_length_bytes;
static int cmdline_at;
static int cmdline_shown_from;
static int cmdline_prompt_cols;
static int cmdline_col;
static int cmdline_line_flags;
// The prompt as written, to write it again on a new bottom row.
static std::string cmdline_prompt;

// One character of a text: where the next begins, the columns it takes
// and the bytes that show it.
struct CmdlineChar {
    int end;
    int cols;
    std::string shown;
};

// The length of the well-formed multi-byte UTF-8 character at pos, else 0.
static int cmdline_u8_at(const char* s, int len, int pos) {
    auto b = static_cast<unsigned char>(s[pos]);
    if (!cs_utf8_active || b < 0xC0) return 0;
    int n = u8_length(b);
    if (n < 2 || pos + n > len || !u8_valid(reinterpret_cast<const unsigned char*>(s + pos)))
        return 0;
    return n;
}

static int cmdline_prev_in(const char* s, int len, int pos) {
    for (int back = 2; back <= 6 && pos - back >= 0; back++) {
        if (cmdline_u8_at(s, len, pos - back) == back) return pos - back;
    }
    return pos - 1;
}

static long cmdline_decode(const char* s, int pos) {
    return u8_decode(reinterpret_cast<const unsigned char*>(s + pos));
}

static void cmdline_char_info(const char* s, int len, int pos, CmdlineChar* ch) {
    int n = cmdline_u8_at(s, len, pos);
    if (n == 0) {
        ch->end = pos + 1;
        ch->shown = cs_byte_repr(static_cast<unsigned char>(s[pos]));
        ch->cols = static_cast<int>(ch->shown.size());
        return;
    }
    ch->end = pos + n;
    long c = cmdline_decode(s, pos);
    int before = pos > 0 ? cmdline_prev_in(s, len, pos) : -1;
    long prev = before >= 0 && cmdline_u8_at(s, len, before) ? cmdline_decode(s, before) : -1;
    if (cs_is_composing(c) || (prev >= 0 && cs_is_lam_alef(prev, c))) {
        ch->shown.assign(s + pos, n);
        ch->cols = 0;
    } else if (cs_is_unprintable(c)) {
        ch->shown = cs_ucs_repr(c);
        ch->cols = static_cast<int>(ch->shown.size());
    } else {
        ch->shown.assign(s + pos, n);
        ch->cols = cs_is_wide(c) ? 2 : 1;
    }
}

static CmdlineChar cmdline_char(int pos) {
    CmdlineChar ch;
    cmdline_char_info(cmdline_buffer, cmdline_length_bytes, pos, &ch);
    return ch;
}

static int cmdline_cols(int pos) {
    return cmdline_char(pos).cols;
}

void cmdline_init() {
    cmdline_buffer[0] = 0;
    cmdline_length_bytes = cmdline_at = cmdline_shown_from = 0;
    cmdline_prompt_cols = cmdline_col = 0;
    cmdline_line_flags = 0;
    cmdline_reset();
    history_select(nullptr);
}

int cmdline_flags() {
    return cmdline_line_flags;
}
int cmdline_used() {
    return cmdline_length_bytes;
}
int cmdline_next(int pos) {
    return cmdline_char(pos).end;
}
int cmdline_prev(int pos) {
    return cmdline_prev_in(cmdline_buffer, cmdline_length_bytes, pos);
}
bool cmdline_blank_at(int pos) {
    return cmdline_buffer[pos] == ' ' || cmdline_buffer[pos] == '\t';
}

const char* cmdline_text() {
    return cmdline_buffer;
}
int cmdline_cursor() {
    return cmdline_at;
}
int cmdline_cursor_column() {
    return cmdline_col;
}
int cmdline_first_shown() {
    return cmdline_shown_from;
}

int cmdline_length() {
    int count = 0;
    for (int pos = 0; pos < cmdline_length_bytes; pos = cmdline_next(pos))
        count++;
    return count;
}

// The cursor stays right after the prompt, where the empty text starts.
void cmdline_reset() {
    cmdline_buffer[0] = 0;
    cmdline_length_bytes = cmdline_at = cmdline_shown_from = 0;
    cmdline_col = cmdline_prompt_cols;
    cmdline_keys_reset();
    cmdline_complete_stop();
}

void cmdline_reset_column() {
    cmdline_prompt_cols = cmdline_col = 0;
    cmdline_prompt.clear();
    cmdline_drop_assembly();
}

void cmdline_put_prompt(const char* text) {
    cmdline_prompt += text;
    int len = static_cast<int>(std::strlen(text));
    for (int pos = 0; pos < len;) {
        CmdlineChar ch;
        cmdline_char_info(text, len, pos, &ch);
        out_puts(ch.shown.c_str());
        cmdline_prompt_cols += ch.cols;
        cmdline_col += ch.cols;
        pos = ch.end;
    }
}

void cmdline_set_history(HistoryList* list, int flags) {
    history_select(list);
    cmdline_line_flags = flags;
}

void cmdline_accept() {
    HistoryList* list = history_selected();
    if (!list) return;
    history_add(list, cmdline_buffer);
    history_mark_modified(list);
}

// Writes the character at the cursor and moves the cursor past it.
static void cmdline_emit() {
    CmdlineChar ch = cmdline_char(cmdline_at);
    out_puts(ch.shown.c_str());
    cmdline_col += ch.cols;
    cmdline_at = ch.end;
}

static void cmdline_emit_zero_width() {
    while (cmdline_at < cmdline_length_bytes && cmdline_cols(cmdline_at) == 0)
        cmdline_emit();
}

static void cmdline_back_columns(int count) {
    for (int i = 0; i < count; i++)
        con_backspace();
    cmdline_col -= count;
}

void cmdline_home() {
    cmdline_back_columns(cmdline_col - cmdline_prompt_cols);
    cmdline_at = cmdline_shown_from;
}

void cmdline_redraw_from() {
    int at = cmdline_at, col = cmdline_col;
    con_clear_eol();
    while (cmdline_at < cmdline_length_bytes &&
           cmdline_col + cmdline_cols(cmdline_at) < screen_width)
        cmdline_emit();
    cmdline_emit_zero_width();
    out_flush();
    cmdline_back_columns(cmdline_col - col);
    cmdline_at = at;
}

void cmdline_show_from_start() {
    cmdline_shown_from = 0;
    cmdline_home();
    cmdline_redraw_from();
}

// Half the room after the prompt: how far the picture scrolls at once.
static int cmdline_half_room() {
    return (screen_width - cmdline_prompt_cols) / 2;
}

// The picture redrawn from a new first character, and the cursor put back
// on target (which the new picture shows).
static void cmdline_scroll_to(int first, int target) {
    cmdline_home();
    cmdline_shown_from = first;
    cmdline_at = first;
    cmdline_redraw_from();
    while (cmdline_at < target)
        cmdline_emit();
}

void cmdline_redraw() {
    int target = cmdline_at;
    std::string prompt;
    prompt.swap(cmdline_prompt);
    con_lower_left();
    con_clear_eol();
    cmdline_prompt_cols = cmdline_col = 0;
    cmdline_put_prompt(prompt.c_str());
    // The first character shown stays, unless the cursor would then be
    // past a narrower row.
    int first = cmdline_shown_from;
    for (;;) {
        int cols = cmdline_prompt_cols;
        for (int pos = first; pos < target; pos = cmdline_next(pos))
            cols += cmdline_cols(pos);
        if (first >= target || cols < screen_width) break;
        first = cmdline_next(first);
    }
    cmdline_scroll_to(first, target);
}

void cmdline_left() {
    if (cmdline_at == 0) return;
    int target = cmdline_at, cols = 0;
    do {
        target = cmdline_prev(target);
        cols += cmdline_cols(target);
    } while (target > 0 && cmdline_cols(target) == 0);
    if (target >= cmdline_shown_from && cmdline_col - cols >= cmdline_prompt_cols) {
        cmdline_back_columns(cols);
        cmdline_at = target;
        return;
    }
    int first = target < cmdline_shown_from ? target : cmdline_shown_from;
    for (int sum = 0, half = cmdline_half_room(); half > 1 && first > 0 && sum < half;) {
        first = cmdline_prev(first);
        sum += cmdline_cols(first);
    }
    cmdline_scroll_to(first, target);
}

void cmdline_right() {
    if (cmdline_at == cmdline_length_bytes) return;
    CmdlineChar ch = cmdline_char(cmdline_at);
    int reach = cmdline_col + ch.cols;
    if (reach >= screen_width || (reach == screen_width - 1 && ch.end < cmdline_length_bytes)) {
        int first = cmdline_shown_from;
        for (int sum = 0, half = cmdline_half_room();
             half > 1 && first < cmdline_at && sum < half;) {
            sum += cmdline_cols(first);
            first = cmdline_next(first);
        }
        if (first == cmdline_shown_from || cmdline_half_room() <= 1) first = cmdline_at;
        cmdline_scroll_to(first, cmdline_at);
    }
    cmdline_emit();
    cmdline_emit_zero_width();
}

int cmdline_insert(const char* bytes, int count) {
    if (cmdline_length_bytes + count > CMDLINE_MAX_TEXT) {
        con_bell();
        return CMDLINE_ERROR;
    }
    char* at = cmdline_buffer + cmdline_at;
    std::memmove(at + count, at, static_cast<size_t>(cmdline_length_bytes - cmdline_at) + 1);
    std::memcpy(at, bytes, static_cast<size_t>(count));
    cmdline_length_bytes += count;
    cmdline_redraw_from();
    int end = cmdline_at + count;
    while (cmdline_at < end)
        cmdline_right();
    return CMDLINE_OK;
}

int cmdline_erase_back() {
    if (cmdline_at == 0) return CMDLINE_QUIT;
    int old = cmdline_at;
    cmdline_left();
    std::memmove(cmdline_buffer + cmdline_at, cmdline_buffer + old,
                 static_cast<size_t>(cmdline_length_bytes - old) + 1);
    cmdline_length_bytes -= old - cmdline_at;
    cmdline_redraw_from();
    if ((cmdline_line_flags & CMDLINE_QUIT_ON_ERASE) && cmdline_length_bytes == 0)
        return CMDLINE_QUIT;
    return CMDLINE_OK;
}

int cmdline_delete_here() {
    if (cmdline_at < cmdline_length_bytes) {
        cmdline_right();
        cmdline_erase_back();
    }
    return CMDLINE_OK;
}

int cmdline_kill() {
    if (cmdline_length_bytes == 0) return CMDLINE_QUIT;
    cmdline_shown_from = 0;
    cmdline_home();
    cmdline_buffer[0] = 0;
    cmdline_length_bytes = 0;
    cmdline_redraw_from();
    return (cmdline_line_flags & CMDLINE_QUIT_ON_ERASE) ? CMDLINE_QUIT : CMDLINE_OK;
}

void cmdline_replace(const char* text) {
    cmdline_shown_from = 0;
    cmdline_home();
    con_clear_eol();
    int len = static_cast<int>(std::strlen(text));
    if (len > CMDLINE_MAX_TEXT) {
        // Cut before the character that would cross the limit.
        int pos = 0;
        while (pos < len) {
            CmdlineChar ch;
            cmdline_char_info(text, len, pos, &ch);
            if (ch.end > CMDLINE_MAX_TEXT) break;
            pos = ch.end;
        }
        len = pos;
    }
    std::memcpy(cmdline_buffer, text, static_cast<size_t>(len));
    cmdline_buffer[len] = 0;
    cmdline_length_bytes = len;
    cmdline_at = 0;
    while (cmdline_at < cmdline_length_bytes)
        cmdline_right();
}
