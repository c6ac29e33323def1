// Line assembly: one screen row of cells (a byte and its CharAttr) built
// from the bytes of the input. It owns the row, its width in screen columns
// counted from the left edge (margin included), backspace overstrike, tab
// expansion, printable forms of control and binary characters, -R escape
// sequences, held UTF-8 sequences and the horizontal shift of the current
// file line. The line readers feed it; the finished row goes to the output
// as its cells (la_chars, la_row_attrs).
#include "display/line_assembly.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/process.h"
#include "display/display_hooks.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "text/charset.h"
#include "text/escape_chars.h"

constexpr size_t LA_INITIAL_CAPACITY = 1024;
constexpr size_t LA_NONE = SIZE_MAX;
constexpr int LA_NUMBER_COLUMNS = 7;

// What a character does to the escape sequence that the row may end in.
enum LaAnsiClass { LA_PLAIN, LA_IN_SEQUENCE, LA_DROPPED };

int horiz_shift = 0;

static unsigned char* la_text = nullptr;
static CharAttr* la_attr = nullptr;
static size_t la_cap = 0;
static size_t la_end = 0;
static long la_used = 0;
static long la_margin = 0;
static LaState la;
// Index of the ESC of the sequence the row ends in, LA_NONE when closed.
// Remembering it keeps a long unfinished sequence linear.
static size_t la_esc_start = LA_NONE;
// Cells from the margin up to here are escape sequences kept by earlier
// shifts; a shift need not walk them again.
static size_t la_kept_end = 0;
// Where the margin's cells end and the line's own begin.
static size_t la_margin_end = 0;

static int la_raw() {
    return opt_raw_control_chars == 1;
}
static int la_ansi() {
    return opt_raw_control_chars == 2;
}

// ---------------------------------------------------------------------------
// Attributes and character sets of escape sequences

// ---------------------------------------------------------------------------
// The arrays

void la_init() {
    horiz_shift = 0;
    std::free(la_text);
    std::free(la_attr);
    la_cap = LA_INITIAL_CAPACITY;
    la_text = static_cast<unsigned char*>(alloc_or_die(la_cap, 1));
    la_attr = static_cast<CharAttr*>(alloc_or_die(la_cap, 1));
    la_begin_line();
    la_text[0] = 0;
}

int la_grow() {
    if (la_cap >= LA_MAX_CAPACITY) return 1;
    size_t cap = la_cap * 2;
    auto* text = static_cast<unsigned char*>(std::calloc(cap, 1));
    auto* attr = static_cast<CharAttr*>(std::calloc(cap, 1));
    if (text == nullptr || attr == nullptr) {
        std::free(text);
        std::free(attr);
        return 1;
    }
    std::memcpy(text, la_text, la_cap);
    std::memcpy(attr, la_attr, la_cap);
    std::free(la_text);
    std::free(la_attr);
    la_text = text;
    la_attr = attr;
    la_cap = cap;
    return 0;
}

unsigned char* la_chars() {
    return la_text;
}

const CharAttr* la_row_attrs() {
    return la_attr;
}

size_t la_capacity() {
    return la_cap;
}

// Room for count more cells and a few spare, where the removed bytes of an
// overstruck character and the closing NUL live.
static int la_make_room(size_t count) {
    while (la_end + count >= la_cap - 6)
        if (la_grow() != 0) return 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Storing cells

// A backspace takes the cursor one column back, after a wide character too,
// as terminals move it (and as the console counts).
int la_char_width(long c, CharAttr) {
    if (c == '\b') return -1;
    if ((!cs_utf8_active || c < 128) && cs_is_control(static_cast<int>(c))) return 0;
    // An alef after lam is not counted as joined: terminals draw the pair in
    // two cells, and counting one would push the row past the edge.
    if (cs_utf8_active && c >= 128) return cs_char_width(c);
    return cs_is_wide(c) ? 2 : 1;
}

// Cuts the row back to just before the ESC of the open sequence.
static void la_abandon_sequence() {
    la_end = la_esc_start;
    la_kept_end = std::min(la_kept_end, la_end);
    la_esc_start = LA_NONE;
}

// With -R: whether c continues, starts or breaks off an escape sequence.
// A sequence broken off is cut from the row, and c is dropped with it.
static LaAnsiClass la_ansi_class(long c) {
    if (!la_ansi()) return LA_PLAIN;
    if (la_esc_start != LA_NONE) {
        if (c < 128 && (esc_is_end(static_cast<int>(c)) || esc_is_mid(static_cast<int>(c))))
            return LA_IN_SEQUENCE;
        la_abandon_sequence();
        return LA_DROPPED;
    }
    return c == 27 ? LA_IN_SEQUENCE : LA_PLAIN;
}

static CharAttr la_with_match(CharAttr attr, CharAttr mark) {
    return static_cast<CharAttr>(attr | mark);
}

// Appends count bytes, all in attr, taking width columns. 1 when the
// arrays cannot grow.
static int la_put_cells(const unsigned char* bytes, size_t count, CharAttr attr, long width) {
    if (la_make_room(count) != 0) return 1;
    std::memcpy(la_text + la_end, bytes, count);
    std::memset(la_attr + la_end, attr, count);
    la_end += count;
    la_used += width;
    return 0;
}

static int la_has_content() {
    return la_used > la_margin;
}

static long la_room() {
    return screen_width - la_used;
}

// A piece of a sequence: no column, attribute CA_ANSI.
static int la_store_ansi(long c) {
    unsigned char byte = static_cast<unsigned char>(c);
    size_t at = la_end;
    if (la_put_cells(&byte, 1, CA_ANSI, 0) != 0) return 1;
    if (c == 27)
        la_esc_start = at;
    else if (esc_is_end(static_cast<int>(c)))
        la_esc_start = LA_NONE;
    return 0;
}

// Stores one character: 0 stored (or dropped with a broken sequence),
// 1 no room.
static int la_store(long c, CharAttr attr, const unsigned char* bytes, CharAttr mark) {
    if (attr & (CA_UNDERLINE | CA_BOLD)) la.ov_attr = attr & (CA_UNDERLINE | CA_BOLD);
    LaAnsiClass cls = la_ansi_class(c);
    if (cls == LA_DROPPED) return 0;
    if (cls == LA_IN_SEQUENCE) return la_store_ansi(c);
    attr = la_with_match(attr, mark);
    int width = la_char_width(c, attr);
    unsigned char single = static_cast<unsigned char>(c);
    size_t count = 1;
    if (bytes == nullptr)
        bytes = &single;
    else if (cs_utf8_active)
        count = static_cast<size_t>(u8_length(bytes[0]));
    if (!la_raw() && width > la_room()) {
        if (la_has_content()) return 1;
        // Nothing fits on this row at all: show what can be shown and go
        // on, so that the next row starts after this character.
        if (la_room() <= 0) return 0;
        static const unsigned char space = ' ';
        return la_put_cells(&space, 1, attr, 1);
    }
    return la_put_cells(bytes, count, attr, width);
}

// A printable form (each byte one column, CA_BINARY), shown whole or not at
// all, except on a row without content, where it is cut at the edge.
static int la_store_text(const std::string& text, long c, CharAttr mark) {
    // A printable form overwrites the bytes a backspace removed; nothing is
    // left for a later character to overstrike.
    if (la.ov_state == 1) la.ov_state = 0;
    LaAnsiClass cls = la_ansi_class(c);
    if (cls == LA_DROPPED) return 0;
    long length = static_cast<long>(text.size());
    if (length > la_room()) {
        if (la_has_content()) return 1;
        length = std::max(0L, la_room());
    }
    CharAttr attr = la_with_match(CA_BINARY, mark);
    return la_put_cells(reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<size_t>(length), attr, length);
}

static int la_append_repr(int byte, CharAttr mark) {
    return la_store_text(cs_byte_repr(byte), byte, mark);
}

// ---------------------------------------------------------------------------
// Backspace and overstrike

// Removes characters from the end of the row until one of positive width
// is gone; its bytes and attribute stay just past the end for the
// character that overstrikes it.
static void la_backspace_remove() {
    la.ov_state = 0;
    while (la_end > static_cast<size_t>(la_margin) && la_used > la_margin) {
        if (la_attr[la_end - 1] & (CA_ANSI | CA_BINARY)) return;
        const unsigned char* p = la_text + la_end;
        long c = cs_step(&p, -1, la_text + la_margin);
        size_t start = static_cast<size_t>(p - la_text);
        int width = la_char_width(c, la_attr[start]);
        la_end = start;
        la_used -= width;
        if (width > 0) {
            la.ov_state = 1;
            return;
        }
    }
}

static int la_backspace(CharAttr mark) {
    if (la_end <= static_cast<size_t>(la_margin) || la_used <= la_margin ||
        (la_attr[la_end - 1] & (CA_ANSI | CA_BINARY)))
        return la_append_repr('\b', mark);
    // The console moves to the next row as soon as a row is full: a
    // backspace sent there would go back over nothing of this row.
    if (opt_underline_special == 1) return la_room() <= 0 ? 1 : la_store('\b', 0, nullptr, mark);
    la_backspace_remove();
    return 0;
}

// The character that overstrikes the removed one: which of the two shows,
// and in what attribute. *bytes may be redirected to the removed one's.
static CharAttr la_overstrike(long* c, const unsigned char** bytes, unsigned char* old_bytes) {
    la.ov_state = cs_utf8_active ? -1 : 0;
    int length = cs_utf8_active ? u8_length(la_text[la_end]) : 1;
    std::memcpy(old_bytes, la_text + la_end, static_cast<size_t>(length));
    long old = cs_utf8_active ? u8_decode(old_bytes) : old_bytes[0];
    CharAttr a = la_attr[la_end];
    CharAttr result = a;
    if (*c == old && *c == '_') {
        if (a & (CA_UNDERLINE | CA_BOLD))
            result = a | CA_UNDERLINE | CA_BOLD;
        else
            result = a | (la.ov_attr != 0 ? la.ov_attr : CA_BOLD);
    } else if (*c == old) {
        result = a | CA_BOLD;
    } else if (*c == '_') {
        *c = old;
        *bytes = old < 0x80 ? nullptr : old_bytes;
        result = a | CA_UNDERLINE;
    } else if (old == '_') {
        result = a | CA_UNDERLINE;
    }
    la.ov_char = *c;
    return result;
}

static CharAttr la_overstrike_attr(long* c, const unsigned char** bytes, unsigned char* old_bytes) {
    if (la.ov_state == 1) return la_overstrike(c, bytes, old_bytes);
    if (la.ov_state == -1) {
        if (cs_is_composing(*c) || cs_is_lam_alef(la.ov_char, *c)) return la.ov_attr;
        la.ov_state = 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Characters

static long la_tab_width() {
    long col = la_used + la.shifted - la_margin;
    int last = tab_stops[std::max(0, std::min(tab_stop_count, OPT_TAB_STOPS_MAX) - 1)];
    long interval = tab_interval > 0 ? tab_interval : 8;
    if (tab_stop_count <= 1 || col >= last)
        return interval - (((col - last) % interval) + interval) % interval;
    for (int i = 1; i < tab_stop_count && i < OPT_TAB_STOPS_MAX; ++i)
        if (tab_stops[i] > col) return tab_stops[i] - col;
    return interval;
}

static void la_shift_left(long n);

// A tab is never split between rows; on a row without content it is cut at
// the edge. Columns still to be shifted away are taken from the row and
// then from the tab itself first: a tab wider than the room left must not
// end a chopped row before the text after it comes into view.
static int la_tab(CharAttr attr, CharAttr mark) {
    if (la_ansi_class('\t') == LA_DROPPED) return 0;
    long n = la_tab_width();
    if (la.shifted < horiz_shift && n > la_room()) {
        la_shift_left(horiz_shift - la.shifted);
        long skipped = std::min(n, static_cast<long>(horiz_shift) - la.shifted);
        la.shifted += skipped;
        n -= skipped;
    }
    if (n > la_room()) {
        if (la_has_content()) return 1;
        n = std::max(0L, la_room());
    }
    for (long i = 0; i < n; ++i)
        if (la_store(' ', attr, nullptr, mark) != 0) return 1;
    return 0;
}

static int la_control(long c, CharAttr mark) {
    if (la_raw()) return la_store(c, 0, nullptr, mark);
    if (la_ansi() && c == 27) return la_store(c, 0, nullptr, mark);
    return la_append_repr(static_cast<int>(c), mark);
}

static int la_append_char(long c, const unsigned char* bytes, CharAttr mark) {
    int special = opt_underline_special == 2;
    if (c == '\b' && !special) return la_backspace(mark);
    unsigned char old_bytes[6];
    CharAttr attr = la_overstrike_attr(&c, &bytes, old_bytes);
    if (c == '\t' && !special) return la_tab(attr, mark);
    if ((!cs_utf8_active || c < 128) && cs_is_control(static_cast<int>(c)))
        return la_control(c, mark);
    if (!cs_utf8_active || la_raw()) return la_store(c, attr, bytes, mark);
    if (cs_is_unprintable(c)) return la_store_text(cs_ucs_repr(c), c, mark);
    return la_store(c, attr, bytes, mark);
}

// ---------------------------------------------------------------------------
// Feeding bytes

// Shows the held bytes of an unfinished sequence by their printable forms;
// the number of them, from the first that did not fit, still to be shown.
static int la_flush_seq() {
    for (int i = 0; i < la.seq_have; ++i)
        if (la_append_repr(la.seq[i], la.seq_marks[i]) != 0) return la.seq_have - i;
    return 0;
}

int la_flush_pending() {
    if (la.seq_need == 0) return 0;
    int r = la_flush_seq();
    la.seq_need = 0;
    la.seq_have = 0;
    return r;
}

// A byte in UTF-8 mode: 0 taken (or held), else the number of bytes to
// feed again. *skip_shift is set when the row filled while closing a
// sequence that b broke off.
static int la_feed_utf8(int b, CharAttr mark, int* skip_shift) {
    if (la.seq_need > 0 && b >= 0x80 && b <= 0xBF) {
        la.seq_marks[la.seq_have] = mark;
        la.seq[la.seq_have++] = static_cast<unsigned char>(b);
        if (la.seq_have < la.seq_need) return 0;
        int valid = u8_valid(la.seq);
        int have = la.seq_have;
        int r = valid ? la_append_char(u8_decode(la.seq), la.seq, la.seq_marks[0]) : la_flush_seq();
        la.seq_need = 0;
        la.seq_have = 0;
        return r == 0 ? 0 : (valid ? have : r);
    }
    if (la.seq_need > 0) {
        int r = la_flush_pending();
        if (r > 0) {
            *skip_shift = 1;
            return r + 1;
        }
    }
    la.seq[0] = static_cast<unsigned char>(b);
    la.seq_have = 1;
    la.seq_marks[0] = mark;
    if (b >= 0xC0 && b <= 0xFD) {
        la.seq_need = u8_length(b);
        return 0;
    }
    // A stray continuation byte, 0xFE or 0xFF: shown by its printable form.
    int r = b >= 0x80 ? la_flush_seq() : la_append_char(b, nullptr, mark);
    la.seq_have = 0;
    return r;
}

int la_append_byte(int b, CharAttr mark) {
    b &= 0xff;
    if (la.cr_pending) {
        la.cr_pending = 0;
        // When the held CR does not fit, it goes back to the reader too.
        if (la_append_char('\r', nullptr, la.cr_mark) != 0) return 2;
    }
    if (b == '\r' && opt_underline_special == 0) {
        int r = la_flush_pending();
        if (r > 0) return r + 1;
        la.cr_pending = 1;
        la.cr_mark = mark;
        return 0;
    }
    int skip_shift = 0;
    int n = cs_utf8_active ? la_feed_utf8(b, mark, &skip_shift) : la_append_char(b, nullptr, mark);
    if (!skip_shift && la.shifted < horiz_shift && la_used > screen_width / 2) {
        la_text[la_end] = 0;
        la_shift_left(horiz_shift - la.shifted);
    }
    return n;
}

long la_plain_room() {
    if (la_raw() || la.ov_state != 0 || la.seq_need != 0 || la.seq_have != 0 || la.cr_pending ||
        la_esc_start != LA_NONE || la.shifted < horiz_shift)
        return 0;
    return std::max(0L, la_room());
}

size_t la_put_plain(const unsigned char* bytes, size_t count) {
    return la_put_cells(bytes, count, 0, static_cast<long>(count)) == 0 ? count : 0;
}

// ---------------------------------------------------------------------------
// Horizontal shift

// Copies the escape sequence at r (ESC, middle characters, the character
// that ends it) to w; both advance.
static void la_copy_sequence(size_t* r, size_t* w) {
    size_t from = *r;
    size_t to = from + 1;
    while (to < la_end && la_text[to] != 0 && esc_is_mid(la_text[to]))
        ++to;
    if (to < la_end && la_text[to] != 0) ++to;
    if (from == la_esc_start) la_esc_start = *w;
    std::memmove(la_text + *w, la_text + from, to - from);
    std::memmove(la_attr + *w, la_attr + from, to - from);
    *w += to - from;
    *r = to;
}

// Columns of the character at r and its length in bytes; 0 when a UTF-8
// sequence runs past the end.
static int la_shift_measure(size_t r, int* width) {
    unsigned char b = la_text[r];
    int length = cs_utf8_active && b >= 0x80 ? u8_length(b) : 1;
    if (r + static_cast<size_t>(length) > la_end) return 0;
    long c = length > 1 ? u8_decode(la_text + r) : b;
    *width = la_char_width(c, la_attr[r]);
    return length;
}

// Removes n columns of content after the margin. Escape sequences stay
// (with -R), so the colours of what remains do not change; a wide
// character cut in half leaves a space.
static void la_shift_left(long n) {
    n = std::min({n, la_used - la_margin, static_cast<long>(la_end) - la_margin});
    size_t r = std::max(la_kept_end, static_cast<size_t>(la_margin));
    size_t w = r;
    long removed = 0;
    bool only_sequences = true;
    while (r < la_end) {
        if (la_ansi() && la_text[r] == 27) {
            la_copy_sequence(&r, &w);
            continue;
        }
        int width = 0;
        int length = la_shift_measure(r, &width);
        if (length == 0) break;
        if (width == 2 && n - removed == 1) {
            la_text[w] = ' ';
            la_attr[w] = la_attr[r];
            ++w;
            r += static_cast<size_t>(length);
            removed += 1;
            only_sequences = false;
            continue;
        }
        if (width > n - removed) break;
        removed = std::max(0L, removed + width);
        r += static_cast<size_t>(length);
    }
    if (only_sequences) la_kept_end = std::min(w, la_esc_start);
    std::memmove(la_text + w, la_text + r, la_end - r);
    std::memmove(la_attr + w, la_attr + r, la_end - r);
    if (la_esc_start != LA_NONE && la_esc_start >= r) la_esc_start -= r - w;
    la_end = w + (la_end - r);
    la_used -= removed;
    la.shifted += removed;
}

// The SGR sequence of length n at p: ESC [ digits and ; then m. *reset is
// set when it starts by restoring the defaults (no parameter, or 0 first).
static int la_is_sgr(const unsigned char* p, size_t n, int* reset) {
    if (n < 3 || p[0] != 27 || p[1] != '[' || p[n - 1] != 'm' || !esc_is_end('m')) return 0;
    for (size_t i = 2; i + 1 < n; ++i)
        if (!(p[i] >= '0' && p[i] <= '9') && p[i] != ';') return 0;
    size_t first = 2;
    while (first + 1 < n && p[first] == '0')
        ++first;
    *reset = p[first] == 'm' || p[first] == ';';
    return 1;
}

// The complete sequences kept after the margin, as (index, length); empty
// when the kept cells are anything else.
static std::vector<std::pair<size_t, size_t>> la_kept_sequences(size_t limit) {
    std::vector<std::pair<size_t, size_t>> seqs;
    for (size_t i = la_margin_end; i < limit;) {
        if (la_text[i] != 27 || !(la_attr[i] & CA_ANSI)) return {};
        size_t j = i + 1;
        while (j < limit && (la_attr[j] & CA_ANSI) && la_text[j] != 27)
            ++j;
        seqs.emplace_back(i, j - i);
        i = j;
    }
    return seqs;
}

// Each SGR parameter assigns (a colour, a mode, or all of them for a
// reset), so an SGR sequence before a reset, or one repeated later without
// anything but SGR sequences between, changes nothing the row shows.
// Dropping them keeps the carried sequences few however long the line.
static void la_compact_sequences() {
    size_t limit = la_esc_start != LA_NONE ? la_esc_start : la_end;
    if (!la_ansi() || limit - la_margin_end < 6 || la_used != la_margin) return;
    std::vector<std::pair<size_t, size_t>> seqs = la_kept_sequences(limit);
    std::vector<char> keep(seqs.size(), 1);
    std::unordered_set<std::string_view> later;
    bool reset_seen = false;
    for (size_t k = seqs.size(); k-- > 0;) {
        int reset = 0;
        const unsigned char* p = la_text + seqs[k].first;
        if (!la_is_sgr(p, seqs[k].second, &reset)) break; // what comes before it stays
        std::string_view text(reinterpret_cast<const char*>(p), seqs[k].second);
        keep[k] = !reset_seen && later.insert(text).second;
        reset_seen = reset_seen || reset;
    }
    size_t w = la_margin_end;
    for (size_t k = 0; k < seqs.size(); ++k) {
        if (!keep[k]) continue;
        std::memmove(la_text + w, la_text + seqs[k].first, seqs[k].second);
        std::memmove(la_attr + w, la_attr + seqs[k].first, seqs[k].second);
        w += seqs[k].second;
    }
    if (w == limit) return;
    std::memmove(la_text + w, la_text + limit, la_end - limit);
    std::memmove(la_attr + w, la_attr + limit, la_end - limit);
    la_end -= limit - w;
    if (la_esc_start != LA_NONE) la_esc_start = w;
    la_kept_end = std::min(la_kept_end, w);
}

void la_shift_all() {
    la_shift_left(la_used);
    la_compact_sequences();
}

void la_clear_shift() {
    la.shifted = 0;
}

// ---------------------------------------------------------------------------
// Rows

void la_begin_line() {
    la_end = 0;
    la_used = 0;
    // A row is built by feeding its file line from the start, or from the
    // carry of the row before it, so the columns shifted away are counted
    // afresh; a count left over from the row above would put tab stops in
    // the wrong place.
    la = LaState{};
    la_esc_start = LA_NONE;
    la_kept_end = 0;
    la_margin_end = 0;
    la_margin = opt_status_column ? 1 : 0;
}

// The margin never takes more than the screen's width.
static void la_put_margin_cell(unsigned char ch, CharAttr attr) {
    if (la_used >= screen_width) return;
    la_put_cells(&ch, 1, attr, 1);
}

void la_put_margin(LineNo number, int marked) {
    if (opt_status_column) la_put_margin_cell(' ', marked ? CA_MATCH : 0);
    if (opt_line_numbers == 2) {
        // A number that could not be found shows as blanks, not as 0.
        std::string digits = number > 0 ? std::to_string(number) : std::string();
        long columns = std::max<long>(static_cast<long>(digits.size()), LA_NUMBER_COLUMNS);
        std::string text =
            std::string(static_cast<size_t>(columns) - digits.size(), ' ') + digits + ' ';
        for (char ch : text)
            la_put_margin_cell(static_cast<unsigned char>(ch), 0);
        la_margin += columns + 1;
    }
    la_margin = std::min<long>(la_margin, std::max(screen_width, 0));
    while (la_used < la_margin)
        la_put_margin_cell(' ', 0);
    la_kept_end = static_cast<size_t>(la_end);
    la_margin_end = la_end;
}

LaCarry la_save_carry() {
    LaCarry c;
    size_t n = la_end - la_margin_end;
    c.cells.assign(reinterpret_cast<const char*>(la_text + la_margin_end), n);
    c.attrs.assign(la_attr + la_margin_end, n);
    std::memcpy(c.past, la_text + la_end, sizeof c.past);
    c.past_attr = la_attr[la_end];
    c.columns = la_used - la_margin;
    c.margin = la_margin;
    c.state = la;
    c.esc_start = la_esc_start == LA_NONE ? SIZE_MAX : la_esc_start - la_margin_end;
    c.kept_end = la_kept_end > la_margin_end ? la_kept_end - la_margin_end : 0;
    return c;
}

LaCarry la_carry_past_row() {
    LaCarry now = la_save_carry();
    la_shift_all();
    LaCarry next = la_save_carry();
    la_end = la_margin_end;
    la_used = la_margin;
    la_begin_row_from(now);
    return next;
}

int la_begin_row_from(const LaCarry& c) {
    size_t n = c.cells.size();
    if (c.margin != la_margin || la_make_room(n) != 0) return 1;
    std::memcpy(la_text + la_end, c.cells.data(), n);
    std::memcpy(la_attr + la_end, c.attrs.data(), n);
    la_end += n;
    la_used += c.columns;
    std::memcpy(la_text + la_end, c.past, sizeof c.past);
    la_attr[la_end] = c.past_attr;
    la = c.state;
    la_esc_start = c.esc_start == SIZE_MAX ? LA_NONE : la_margin_end + c.esc_start;
    la_kept_end = la_margin_end + c.kept_end;
    return 0;
}

int la_row_quiet() {
    return la_used == la_margin && la.ov_state == 0 && la.seq_need == 0 && la.seq_have == 0 &&
           !la.cr_pending && la_esc_start == LA_NONE && la_kept_end == la_end;
}

void la_pass_plain(long columns) {
    la.shifted += columns;
}

static void la_put_raw(const char* bytes, CharAttr attr) {
    la_put_cells(reinterpret_cast<const unsigned char*>(bytes), std::strlen(bytes), attr, 0);
}

void la_finish_line(int end_of_line, int) {
    la_flush_pending();
    if (la.cr_pending && !end_of_line) la_append_char('\r', nullptr, la.cr_mark);
    la.cr_pending = 0;
    if (la.shifted < horiz_shift) la_shift_left(horiz_shift - la.shifted);
    if (la_ansi()) {
        // A sequence still open at the end of the row was never finished;
        // it must not run into the reset below.
        if (la_esc_start != LA_NONE) la_abandon_sequence();
        if (esc_is_end('m')) la_put_raw("\033[m", CA_ANSI);
    }
    if (la_used < screen_width || la_raw()) la_put_raw("\n", 0);
    la_make_room(1);
    la_text[std::min(la_end, la_cap - 1)] = 0;
    if (end_of_line) la.shifted = 0;
}

void la_mark_status(int c) {
    la_text[0] = static_cast<unsigned char>(c);
    la_attr[0] = CA_MATCH;
}

void la_mark_no_line() {
    la.shifted = 0;
    la_end = 0;
    la_used = 0;
    if (opt_tilde) la_put_raw("~", CA_BOLD);
    la_put_raw("\n", 0);
    la_text[la_end] = 0;
}

long la_used_columns() {
    return la_used;
}

LaCell la_cell_at(size_t index) {
    if (index >= la_end) return LaCell{0, 0};
    return LaCell{la_text[index], la_attr[index]};
}
