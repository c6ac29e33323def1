// Reading rows. Rows are addressed by the input position (FilePos) of their
// first byte; this module finds the file line around a position, feeds its
// bytes to the line assembly (display/line_assembly.cpp, which owns the
// cells, widths and attributes) and decides where rows fold, chop and end.
// Both directions walk the same rules, so that reading backward finds the
// rows that reading forward made; the row starts of folded lines are kept
// with their assembly state, so that a long line is read once, not once per
// row. Over plain runs (display/plain_run.h) rows are found by division
// instead, and the walk takes over at the first byte that is not plain.
// Also here: the raw-line readers, which
// borrow the assembly's byte array, and the first-unread-line mark.
#include "display/line_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>

#include "display/display_hooks.h"
#include "display/line_assembly.h"
#include "display/line_numbers.h"
#include "display/plain_run.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "text/charset.h"
#include "text/escape_chars.h"

// A row filled at most this many bytes after the start of the next row
// (a held UTF-8 sequence, a held CR, the byte that did not fit).
constexpr FilePos LR_LOOKAHEAD = 8;

// After a stretch of plain bytes shorter than LR_PLAIN_MIN that a byte
// of another kind ended, the next LR_PLAIN_PAUSE bytes are walked one by
// one before another stretch is looked for.
constexpr size_t LR_PLAIN_MIN = 4;
constexpr FilePos LR_PLAIN_PAUSE = 16;

// Row starts kept: the most recent ones, and for the stretches of a long
// line one every LR_MARK_SPACING bytes, so that a row is never read from
// further back than that once its line has been read.
constexpr size_t LR_RECENT_MAX = 4096;
constexpr size_t LR_SPACED_MAX = 4096;
constexpr FilePos LR_MARK_SPACING = 16384;
// The carries' bytes kept in all (escape sequences of a coloured line).
constexpr size_t LR_CARRY_BYTES_MAX = size_t{8} << 20;

// A row start inside a folded line, and the state its row begins with.
struct LrMark {
    FilePos line_start;
    LaCarry carry;
    bool recent = true;
    bool spaced = false;
};

// Everything that moves row starts; a change forgets them all.
struct LrLayout {
    std::array<long, 14> values{};
    std::array<int, OPT_TAB_STOPS_MAX> stops{};
    bool operator==(const LrLayout&) const = default;
};

static uint64_t lr_examined = 0;
static uint64_t lr_assembled = 0;
// Off only where the walk itself is to be compared with the arithmetic.
static int lr_arithmetic = 1;
static std::map<FilePos, LrMark> lr_marks;
static std::deque<FilePos> lr_recent;
static std::deque<FilePos> lr_spaced;
static size_t lr_carry_bytes = 0;
static LrLayout lr_layout;
static int lr_chopped = 0;
FilePos unread_mark_start = NO_POS;
FilePos unread_mark_end = NO_POS;

// How a row ended: where the next one starts, whether it ended its file
// line, whether it held nothing but line ends (for -s).
struct LrRow {
    FilePos next = NO_POS;
    int ends_line = 1;
    int blank = 0;
};

static int lr_next() {
    lr_examined++;
    return in_forw_get();
}

static int lr_prev() {
    lr_examined++;
    return in_back_get();
}

// A byte into the row under assembly: the walk, whose work the arithmetic
// saves.
static int lr_feed(int c, CharAttr mark) {
    lr_assembled++;
    return la_append_byte(c, mark);
}

static int lr_peek() {
    lr_examined++;
    return in_get();
}

static int lr_folding() {
    return !opt_chop_long_lines && horiz_shift <= 0;
}

static FilePos lr_give_up() {
    la_mark_no_line();
    return NO_POS;
}

// ---------------------------------------------------------------------------
// Kept row starts

static LrLayout lr_current_layout() {
    LrLayout l;
    l.values = {screen_width,
                horiz_shift,
                opt_chop_long_lines,
                opt_raw_control_chars,
                opt_underline_special,
                opt_status_column,
                opt_line_numbers,
                tab_stop_count,
                tab_interval,
                cs_utf8_active,
                cs_binary_attr,
                static_cast<long>(reinterpret_cast<uintptr_t>(cur_entry)),
                static_cast<long>(in_length()),
                esc_is_end('m')};
    for (int i = 0; i < OPT_TAB_STOPS_MAX; i++)
        l.stops[static_cast<size_t>(i)] = tab_stops[i];
    return l;
}

void lr_forget() {
    pr_classify();
    lr_marks.clear();
    lr_recent.clear();
    lr_spaced.clear();
    lr_carry_bytes = 0;
}

// Row starts kept under other settings, or for another input, are wrong.
static void lr_check_layout() {
    LrLayout now = lr_current_layout();
    if (now == lr_layout) return;
    lr_layout = now;
    lr_forget();
}

// Takes the oldest entry off one of the lists; the mark goes when no list
// holds it any more.
static void lr_drop_oldest(std::deque<FilePos>* list, bool LrMark::*member) {
    auto it = lr_marks.find(list->front());
    list->pop_front();
    if (it == lr_marks.end()) return;
    it->second.*member = false;
    if (it->second.recent || it->second.spaced) return;
    lr_carry_bytes -= it->second.carry.cells.size();
    lr_marks.erase(it);
}

static void lr_trim() {
    while (lr_recent.size() > LR_RECENT_MAX)
        lr_drop_oldest(&lr_recent, &LrMark::recent);
    while (lr_spaced.size() > LR_SPACED_MAX)
        lr_drop_oldest(&lr_spaced, &LrMark::spaced);
    while (lr_carry_bytes > LR_CARRY_BYTES_MAX && !lr_recent.empty())
        lr_drop_oldest(&lr_recent, &LrMark::recent);
    while (lr_carry_bytes > LR_CARRY_BYTES_MAX && !lr_spaced.empty())
        lr_drop_oldest(&lr_spaced, &LrMark::spaced);
}

// Keeps the state of the row that starts at start, which follows the row
// at prev in the line at line_start; take gets it from the assembly.
static void lr_remember(FilePos line_start, FilePos prev, FilePos start, LaCarry (*take)()) {
    if (lr_marks.count(start) != 0) return;
    LrMark& m = lr_marks[start];
    m.line_start = line_start;
    m.carry = take();
    m.spaced = (start - line_start) / LR_MARK_SPACING != (prev - line_start) / LR_MARK_SPACING;
    lr_carry_bytes += m.carry.cells.size();
    lr_recent.push_back(start);
    if (m.spaced) lr_spaced.push_back(start);
    lr_trim();
}

// The kept row start nearest before pos (at pos too when at is 1) in the
// line at line_start; null when there is none.
static const LrMark* lr_mark_before(FilePos line_start, FilePos pos, int at, FilePos* start) {
    auto it = at ? lr_marks.upper_bound(pos) : lr_marks.lower_bound(pos);
    if (it == lr_marks.begin()) return nullptr;
    --it;
    if (it->first <= line_start || it->second.line_start != line_start) return nullptr;
    *start = it->first;
    return &it->second;
}

// The line start of a kept row start; NO_POS when pos is not one.
static FilePos lr_known_line_start(FilePos pos) {
    auto it = lr_marks.find(pos);
    return it == lr_marks.end() ? NO_POS : it->second.line_start;
}

// Start of the line that holds the byte at x: after the newline before it,
// or at the start of what is still buffered. NO_POS when interrupted or x
// cannot be reached.
static FilePos lr_line_start(FilePos x) {
    FilePos start = pr_line_start(x);
    if (start == NO_POS) return NO_POS;
    lr_examined += static_cast<uint64_t>(x - start) + (start > 0 ? 1 : 0);
    ln_note_line(start, x);
    return start;
}

static void lr_prepare_forward(FilePos pos) {
    if (opt_hilite_search != 2 && !dh_filter_active() && !opt_status_column) return;
    FilePos span = 3 * static_cast<FilePos>(la_capacity());
    dh_hilite_precompute(pos, pos + span, follow_active ? 1 : -1);
}

static void lr_prepare_backward(FilePos pos) {
    if (opt_hilite_search != 2 && !dh_filter_active() && !opt_status_column) return;
    FilePos start = pos - 3 * static_cast<FilePos>(la_capacity());
    dh_hilite_precompute(start < 0 ? 0 : start, pos, -1);
}

static void lr_put_status(FilePos line_start) {
    if (opt_status_column && dh_range_is_highlighted(line_start, in_tell() - 1, 1, nullptr))
        la_mark_status('*');
}

// ---------------------------------------------------------------------------
// Walking a line row by row. Every reader goes through lr_step, so that a
// row fills, folds and ends at the same byte whichever way it is read, and
// every fold it passes is kept with the state the next row starts with.

// What lr_step met.
enum LrEvent {
    LR_FED,      // a byte went into the row
    LR_FULL,     // the row is full; folding continues at next
    LR_SPILL,    // the line ended, but bytes that did not fit go on at next
    LR_LINE_END, // the line ended with this row
    LR_NO_INPUT, // interrupted
};

// One line being read from its start or from a kept row start.
struct LrWalk {
    FilePos line_start;
    FilePos row_start;
    FilePos cur; // position of the next byte
    FilePos next = NO_POS;
    int text = 0; // the row holds something other than CR and newline
    // No stretch of plain bytes is looked for before here (lr_take_plain).
    FilePos plain_retry = 0;
};

// CA_MATCH when the byte at pos lies in a highlighted match.
static CharAttr lr_match_mark(FilePos pos) {
    int found = 0;
    return dh_range_is_highlighted(pos, pos + 1, 0, &found) ? CA_MATCH : 0;
}

// The margin of a row of the line at line_start. Finding its number may
// move the input, which lr_begin positions afterwards.
static void lr_put_margin(FilePos line_start) {
    LineNo number = opt_line_numbers == 2 ? ln_find(line_start) : 0;
    int marked = unread_mark_start != NO_POS && unread_mark_start <= line_start &&
                 line_start < unread_mark_end;
    la_put_margin(number, marked);
}

// From the row start `start`, the row start nearest before target (at
// target too when at is 1) that plain bytes alone lie before: every row
// between holds as many bytes as it has columns. The assembly is left as
// the walk over them would leave it, and the row start is kept.
static FilePos lr_leap(FilePos line_start, FilePos start, FilePos target, int at) {
    long width = screen_width - la_used_columns();
    FilePos last = at ? target : target - 1; // the byte the row must hold
    if (!lr_arithmetic || !lr_folding() || opt_raw_control_chars == 1 || width < 1 ||
        last - start < width || !la_row_quiet())
        return start;
    FilePos end = pr_plain_until(start, last + 1);
    if (end == NO_POS || end <= start) return start;
    // The row before a row start filled when its first byte came, so that
    // byte must be plain too: it lies below end.
    FilePos row = start + (std::min(last, end - 1) - start) / width * width;
    if (row == start) return start;
    la_pass_plain(row - start);
    lr_remember(line_start, start, row, la_save_carry);
    return row;
}

// Starts reading the line at line_start into a new row: at the kept row
// start nearest before pos (at pos too when at is 1) with its state, else
// at the line start, and then as near pos as plain bytes allow. Whatever
// earlier rows of the line shifted away is then forgotten or restored
// exactly: both directions must count columns from the same place.
static LrWalk lr_begin(FilePos line_start, FilePos pos, int at) {
    la_clear_shift();
    la_begin_line();
    lr_put_margin(line_start);
    FilePos start = line_start;
    const LrMark* m = lr_mark_before(line_start, pos, at, &start);
    if (m == nullptr || la_begin_row_from(m->carry) != 0) start = line_start;
    start = lr_leap(line_start, start, pos, at);
    in_seek(start);
    return LrWalk{line_start, start, start};
}

// Where the row continues when it filled after the bytes up to cur and the
// last n of them did not show. When not even one character fits on an
// empty row, it is skipped: every row moves on.
static FilePos lr_fold_point(FilePos row_start, FilePos cur, int n) {
    FilePos next = cur - n;
    return next > row_start ? next : cur;
}

// The line ends at cur (after a newline when nl is 1). An unfinished UTF-8
// sequence that did not fit goes to the next row: its bytes, and the newline
// when one was read, are read again there.
static LrEvent lr_line_end(LrWalk* w, int nl) {
    int n = la_flush_pending();
    w->next = w->cur - n - nl;
    if (n > 0 && lr_folding() && w->next > w->row_start) return LR_SPILL;
    w->next = w->cur;
    return LR_LINE_END;
}

static LrEvent lr_step(LrWalk* w) {
    if (abort_pending()) return LR_NO_INPUT;
    int c = lr_next();
    if (c == END_OF_INPUT) return lr_line_end(w, 0);
    w->cur++;
    if (c == '\n') return lr_line_end(w, 1);
    if (c != '\r') w->text = 1;
    int n = lr_feed(c, lr_match_mark(w->cur - 1));
    if (n == 0) return LR_FED;
    w->next = lr_fold_point(w->row_start, w->cur, n);
    return LR_FULL;
}

// Plain bytes go into the row a stretch at a time, up to limit at most: the
// row and the input as the walk byte by byte would leave them, for far less
// work per byte. The byte that finds the row full is left to lr_step, which
// ends the row.
static void lr_take_stretch(LrWalk* w, FilePos limit) {
    long room = la_plain_room();
    if (room <= 0) return;
    const unsigned char* bytes;
    long n = in_forw_span(&bytes);
    if (n == END_OF_INPUT) return;
    size_t wanted = static_cast<size_t>(std::min({n, room, limit - w->cur}));
    size_t k = pr_first_unplain(bytes, wanted);
    bool short_run = k < wanted && k < LR_PLAIN_MIN;
    int found = 0;
    if (k > 0 && dh_range_is_highlighted(w->cur, w->cur + static_cast<FilePos>(k), 0, &found))
        k = 0;
    if (k > 0) k = la_put_plain(bytes, k);
    lr_examined += k;
    lr_assembled += k;
    w->cur += static_cast<FilePos>(k);
    if (k > 0) w->text = 1;
    if (short_run) w->plain_retry = w->cur + LR_PLAIN_PAUSE;
    in_seek(w->cur);
}

// Where plain bytes come only a few at a time (overstruck text), looking
// for stretches costs more than it saves: after a short one the walk goes
// on byte by byte for a while. This test is made before every byte.
static void lr_take_plain(LrWalk* w, FilePos limit) {
    if (lr_arithmetic && w->cur >= w->plain_retry && w->cur < limit) lr_take_stretch(w, limit);
}

// Goes on with the line on a new row at w->next. A row that filled is kept
// (when keep is 1); one that the end of the input spilled over is not, as
// more input may still come to finish the sequence it held.
static void lr_new_row(LrWalk* w, int keep) {
    la_shift_all();
    if (w->next != w->cur) in_seek(w->next);
    if (keep) lr_remember(w->line_start, w->row_start, w->next, la_save_carry);
    w->row_start = w->cur = w->next;
    w->text = 0;
}

// ---------------------------------------------------------------------------
// Forward

// The assembly state at a pos that is no row start (a jump into a line):
// the line fed up to pos, with nothing before pos left in view.
static int lr_feed_up_to(FilePos line_start, FilePos pos) {
    LrWalk w = lr_begin(line_start, pos, 1);
    while (w.cur < pos) {
        if (abort_pending()) return 1;
        int c = lr_next();
        if (c == END_OF_INPUT) return 1;
        int n = lr_feed(c, lr_match_mark(w.cur++));
        if (n > 0) {
            w.next = lr_fold_point(w.row_start, w.cur, n);
            lr_new_row(&w, 1);
        }
    }
    la_flush_pending();
    la_shift_all();
    return 0;
}

// Sets the row up at pos with the column, attributes and escape state that
// pos has in its line. A row start is reached as every reader reaches it:
// from a kept row start, by reading the line row by row until a row starts
// at pos (which may take a few bytes past pos, where the row before it
// filled).
static int lr_setup_row(FilePos line_start, FilePos pos) {
    LrWalk w = lr_begin(line_start, pos, 1);
    if (w.row_start == pos) return 0;
    while (w.cur <= pos + LR_LOOKAHEAD) {
        LrEvent e = lr_step(&w);
        if (e == LR_NO_INPUT) return 1;
        if (e == LR_FED) continue;
        if (e == LR_LINE_END || w.next > pos) break;
        lr_new_row(&w, e == LR_FULL);
        if (w.row_start == pos) return 0;
    }
    return lr_feed_up_to(line_start, pos);
}

// Chopping: the rest of the line is not shown.
static int lr_drop_rest_of_line() {
    for (;;) {
        if (abort_pending()) return 1;
        int c = lr_next();
        if (c == END_OF_INPUT || c == '\n') return 0;
    }
}

// Reads the row at pos, set up already. 1 when interrupted.
static int lr_read_row(FilePos line_start, FilePos pos, LrRow* row) {
    LrWalk w{line_start, pos, pos};
    LrEvent e;
    do {
        lr_take_plain(&w, INT64_MAX);
    } while ((e = lr_step(&w)) == LR_FED);
    if (e == LR_NO_INPUT) return 1;
    row->blank = !w.text;
    row->next = w.next;
    row->ends_line = e == LR_LINE_END;
    // The row after it is read next, most often: kept, it need not be
    // looked for from the line's start.
    if (e == LR_FULL && lr_folding()) lr_remember(line_start, pos, w.next, la_carry_past_row);
    if (e == LR_FULL && !lr_folding()) {
        if (lr_drop_rest_of_line() != 0) return 1;
        lr_chopped = 1;
        row->next = in_tell();
        row->ends_line = 1;
    }
    return 0;
}

// After a blank row with -s: the blank lines that follow are skipped.
static FilePos lr_skip_blank_lines() {
    int c;
    do {
        if (abort_pending()) return lr_give_up();
        c = lr_next();
    } while (c == '\r' || c == '\n');
    if (c != END_OF_INPUT) lr_prev();
    return in_tell();
}

FilePos lr_forward_row(FilePos pos) {
    lr_check_layout();
    for (;;) {
        if (pos == NO_POS) return lr_give_up();
        lr_prepare_forward(pos);
        if (in_seek(pos) != 0 || abort_pending()) return lr_give_up();
        if (lr_peek() == END_OF_INPUT) return lr_give_up();
        FilePos line_start = lr_known_line_start(pos);
        if (line_start == NO_POS) line_start = lr_line_start(pos);
        if (line_start == NO_POS || lr_setup_row(line_start, pos) != 0) return lr_give_up();
        LrRow row;
        if (lr_read_row(line_start, pos, &row) != 0) return lr_give_up();
        la_finish_line(row.ends_line, 1);
        if (dh_line_hidden_by_filter(line_start)) {
            pos = row.next;
            continue;
        }
        lr_put_status(line_start);
        if (row.blank && opt_squeeze_blank_lines) return lr_skip_blank_lines();
        return row.next;
    }
}

// ---------------------------------------------------------------------------
// Backward

// Whether the row at pos holds nothing but CRs up to its line end, as the
// forward reader decides it for -s: CRs then a newline or the end, or CRs
// enough to fill a row.
static int lr_blank_at(FilePos pos) {
    if (in_seek(pos) != 0) return 0;
    for (int i = 0; i < screen_width / 2 + 2; i++) {
        int c = lr_next();
        if (c == '\n') return 1;
        if (c == END_OF_INPUT) return i > 0;
        if (c != '\r') return 0;
    }
    return 1;
}

// With -s, for a blank row at pos: the blank lines before it are skipped.
// The line end of the text before them; NO_POS when only blank lines
// precede.
static FilePos lr_before_blank_run(FilePos pos) {
    if (in_seek(pos - 1) != 0) return NO_POS;
    for (;;) {
        if (abort_pending()) return NO_POS;
        int c = lr_prev();
        if (c == END_OF_INPUT) return NO_POS;
        if (c != '\r' && c != '\n') return in_tell() + 1;
    }
}

// What lr_walk_to found.
enum LrFound {
    LR_FOUND,   // the row is in the assembly
    LR_INSIDE,  // pos lies inside a row: read again, stopping at pos
    LR_STOPPED, // interrupted
};

// Reads the line from line_start row by row, as the forward reader makes
// the rows, until the row that ends at pos (or at the line's end before
// it) is in the assembly; *start is its start. A row can end at pos only
// after a few bytes past pos have been read, where it filled. When pos
// turns out to lie inside a row (a jump into a line), the row is read
// again with at_pos set, and then ends at pos.
static LrFound lr_walk_to(FilePos line_start, FilePos pos, int at_pos, LrRow* row, FilePos* start) {
    LrWalk w = lr_begin(line_start, pos, 0);
    for (;;) {
        *start = w.row_start;
        row->ends_line = 0;
        if (w.cur < pos) lr_take_plain(&w, pos);
        if (at_pos && w.cur == pos) return LR_FOUND;
        if (w.cur > pos + LR_LOOKAHEAD) return LR_INSIDE;
        LrEvent e = lr_step(&w);
        if (e == LR_NO_INPUT) return LR_STOPPED;
        if (e == LR_FED) continue;
        if (w.next > pos) return LR_INSIDE;
        if (e == LR_LINE_END) {
            row->ends_line = 1;
            return LR_FOUND;
        }
        if (e == LR_FULL && !lr_folding()) {
            lr_chopped = 1;
            row->ends_line = 1;
            return LR_FOUND;
        }
        if (w.next == pos) return LR_FOUND;
        lr_new_row(&w, e == LR_FULL);
    }
}

FilePos lr_backward_row(FilePos pos) {
    lr_check_layout();
    for (;;) {
        if (pos <= 0) return lr_give_up();
        lr_prepare_backward(pos);
        FilePos x = pos - 1; // a byte of the line that the wanted row is in
        if (opt_squeeze_blank_lines && lr_blank_at(pos)) x = lr_before_blank_run(pos);
        FilePos line_start = x == pos - 1 ? lr_known_line_start(pos) : NO_POS;
        if (line_start == NO_POS || line_start >= pos)
            line_start = x == NO_POS ? NO_POS : lr_line_start(x);
        if (line_start == NO_POS) return lr_give_up();
        LrRow row;
        FilePos row_start = NO_POS;
        LrFound found = lr_walk_to(line_start, pos, 0, &row, &row_start);
        if (found == LR_INSIDE) found = lr_walk_to(line_start, pos, 1, &row, &row_start);
        if (found != LR_FOUND) return lr_give_up();
        la_finish_line(row.ends_line, 0);
        if (dh_line_hidden_by_filter(line_start)) {
            if (row_start <= 0) return lr_give_up();
            pos = row_start;
            continue;
        }
        lr_put_status(line_start);
        return row_start;
    }
}

// ---------------------------------------------------------------------------
// Raw lines and the unread mark

// Copies n bytes to the raw buffer at *count, growing it; the number
// copied, short when out of memory.
static size_t lr_store_span(size_t* count, const unsigned char* bytes, size_t n) {
    size_t room = la_capacity() - 1 - *count;
    while (room < n && la_grow() == 0)
        room = la_capacity() - 1 - *count;
    size_t k = std::min(room, n);
    std::memcpy(la_chars() + *count, bytes, k);
    *count += k;
    lr_examined += k;
    return k;
}

// A block at a time: a line of a gigabyte is copied at the speed of
// memchr and memcpy.
FilePos lr_forward_raw(FilePos pos, const char** text, size_t* length) {
    return lr_forward_raw_upto(pos, SIZE_MAX, text, length);
}

FilePos lr_forward_raw_upto(FilePos pos, size_t max, const char** text, size_t* length) {
    if (pos == NO_POS || in_seek(pos) != 0) return NO_POS;
    const unsigned char* bytes;
    FilePos at = pos;
    long n = in_forw_span(&bytes);
    if (n == END_OF_INPUT) return NO_POS;
    size_t count = 0;
    FilePos result = NO_POS;
    for (;;) {
        const void* nl = std::memchr(bytes, '\n', static_cast<size_t>(n));
        size_t take = nl != nullptr
                          ? static_cast<size_t>(static_cast<const unsigned char*>(nl) - bytes)
                          : static_cast<size_t>(n);
        size_t wanted = std::min(take, max - count);
        size_t stored = lr_store_span(&count, bytes, wanted);
        if (stored < take) {
            // Past max, or the byte that found no room: the line goes on.
            result = at + static_cast<FilePos>(stored);
            break;
        }
        if (nl != nullptr) {
            result = at + static_cast<FilePos>(take) + 1;
            break;
        }
        at += n;
        if (abort_pending()) break;
        n = in_forw_span(&bytes);
        if (n == END_OF_INPUT) break;
    }
    la_chars()[count] = 0;
    if (text != nullptr) *text = reinterpret_cast<const char*>(la_chars());
    if (length != nullptr) *length = count;
    if (result == NO_POS) result = at;
    in_seek(result);
    return result;
}

// Stores c in front of the bytes at *at, which fill the raw buffer up to
// its end; growing moves them to the end of the larger buffer. 1 when out
// of memory.
static int lr_store_before(size_t* at, int c) {
    if (*at == 0) {
        size_t old = la_capacity();
        if (la_grow() != 0) return 1;
        size_t added = la_capacity() - old;
        std::memmove(la_chars() + added, la_chars(), old);
        *at += added;
    }
    la_chars()[--*at] = static_cast<unsigned char>(c);
    return 0;
}

FilePos lr_backward_raw(FilePos pos, const char** text, size_t* length) {
    return lr_backward_raw_upto(pos, SIZE_MAX, text, length);
}

FilePos lr_backward_raw_upto(FilePos pos, size_t max, const char** text, size_t* length) {
    if (pos <= 0 || in_seek(pos) != 0) return NO_POS;
    size_t at = la_capacity() - 1;
    la_chars()[at] = 0;
    int c = lr_prev();
    if (c == END_OF_INPUT) return NO_POS;
    if (c != '\n') lr_store_before(&at, c); // a line the end of the input cut
    FilePos start;
    for (;;) {
        FilePos here = in_tell();
        if (abort_pending() || la_capacity() - 1 - at >= max) {
            start = here;
            break;
        }
        c = lr_prev();
        if (c == END_OF_INPUT || c == '\n') {
            start = here;
            break;
        }
        if (lr_store_before(&at, c) != 0) {
            start = here;
            break;
        }
    }
    if (text != nullptr) *text = reinterpret_cast<const char*>(la_chars() + at);
    if (length != nullptr) *length = la_capacity() - 1 - at;
    return start;
}

void lr_mark_unread(FilePos pos) {
    if (in_seek(pos) != 0) return;
    int c;
    do {
        if (abort_pending()) return;
        c = lr_next();
    } while (c == '\r' || c == '\n');
    if (c == END_OF_INPUT) return;
    unread_mark_start = in_tell() - 1;
    while (c != '\r' && c != '\n' && c != END_OF_INPUT && !abort_pending())
        c = lr_next();
    unread_mark_end = c == END_OF_INPUT ? in_tell() : in_tell() - 1;
}

uint64_t lr_bytes_examined() {
    return lr_examined;
}

uint64_t lr_bytes_assembled() {
    return lr_assembled;
}

void lr_set_arithmetic(int on) {
    lr_arithmetic = on;
}

int lr_chop_seen() {
    return lr_chopped;
}

void lr_clear_chop_seen() {
    lr_chopped = 0;
}

void lr_init() {
    lr_examined = 0;
    lr_assembled = 0;
    lr_arithmetic = 1;
    lr_chopped = 0;
    unread_mark_start = unread_mark_end = NO_POS;
    lr_layout = LrLayout{};
    pr_init();
    lr_forget();
}
