// The line scan behind searches and highlights: raw lines are read with the
// row reader's raw readers (display/line_reader.cpp), converted
// (search/convert.cpp) and matched one at a time; searches first let
// search/block_scan.cpp skip whole blocks of lines that cannot match.
// Positions are line starts in the current input; line numbers are counted
// along when they are in use, and left behind as hints for later lookups.
#include "search/scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/events.h"
#include "display/line_numbers.h"
#include "display/line_reader.h"
#include "display/plain_run.h"
#include "input/buffer.h"
#include "search/block_scan.h"
#include "search/convert.h"
#include "search/filter.h"
#include "search/hilite.h"
#include "search/ranges.h"
#include "search/search.h"
#include "settings/option_table.h"

// A line-number hint is left each time the scan has moved this far.
constexpr FilePos SCAN_HINT_SPACING = 2048;
// The window over a long line, and the most a match across its edge may
// take and still be found.
constexpr size_t SCAN_WINDOW = size_t{8} << 20;
constexpr size_t SCAN_OVERLAP = size_t{1} << 20;
// A window is read a piece at a time, small enough to stay in the cache
// while it is looked at.
constexpr size_t SCAN_READ_CHUNK = size_t{256} << 10;

struct ScanState {
    FilePos pos;
    FilePos end;
    int flags;
    int count;
    int limit;
    LineNo line; // of the line at pos; 0 when not counted
    FilePos hinted;
    int conv;
};

enum ScanResult { SCAN_FOUND, SCAN_GO_ON, SCAN_STOP, SCAN_INTERRUPTED };

static std::vector<char> scan_text;
static std::vector<ConvOffset> scan_map;
// The windows over a long line after its first.
static std::vector<char> scan_window_bytes;
// Lines longer than the window are tested a window at a time, each
// overlapping the one before by scan_overlap bytes.
static size_t scan_window = SCAN_WINDOW;
static size_t scan_overlap = SCAN_OVERLAP;
static FilePos scan_found_match = NO_POS;
static int scan_in_place = 1;

static void scan_hint(ScanState* st) {
    if (st->line <= 0) return;
    FilePos moved = st->pos > st->hinted ? st->pos - st->hinted : st->hinted - st->pos;
    if (moved <= SCAN_HINT_SPACING) return;
    ln_cache_add(st->line, st->pos);
    st->hinted = st->pos;
}

// A stretch of a line under test: the whole line, or for a line longer
// than the window one window of it, which the line's start or end may lie
// outside of.
struct ScanPiece {
    FilePos base;
    const char* raw;
    size_t length;
    int edges;      // PATTERN_NOT_AT_LINE_ bits
    bool printable; // known to be printable ASCII only
};

// A stretch of a line as patterns see it: its raw bytes where they are
// when converting them would only copy them (map null), else its
// converted form in scan_text, with the map when one was asked for.
struct ScanText {
    const char* text;
    size_t length;
    const ConvOffset* map;
};

static ScanText scan_prepare(const ScanPiece& piece, int conv, int with_map) {
    const char* raw = piece.raw;
    size_t length = piece.length;
    if (scan_in_place && (piece.printable || convert_is_copy(raw, length, conv)))
        return {raw, length, nullptr};
    size_t room = convert_size(length, conv);
    if (scan_text.size() < room) scan_text.resize(room);
    ConvOffset* map = nullptr;
    if (with_map) {
        scan_map.assign(room, -1);
        map = scan_map.data();
    }
    return {scan_text.data(), convert_line(scan_text.data(), raw, length, map, conv), map};
}

// The start of the line after the one that holds after - 1 (after itself
// when it follows a newline or is the end): the rest of a long line is
// passed at the speed of memchr. NO_POS when interrupted.
static FilePos scan_line_end(FilePos after) {
    if (after <= 0 || in_seek(after - 1) != 0 || in_get() == '\n') return after;
    FilePos at = after;
    in_seek(at);
    for (;;) {
        if (abort_pending()) return NO_POS;
        const unsigned char* bytes;
        long n = in_forw_span(&bytes);
        if (n == END_OF_INPUT) return at;
        const void* nl = std::memchr(bytes, '\n', static_cast<size_t>(n));
        if (nl != nullptr) return at + (static_cast<const unsigned char*>(nl) - bytes) + 1;
        at += n;
    }
}

// What the stretches of a line showed so far: whether the filter and the
// search pattern found a match (not inverted) in one.
struct ScanSeen {
    bool filter = false;
    bool search = false;
};

// The found line's first match: where it is, for the jump; and with -g 1
// the matches of the stretch it is in are the only ones shown.
static void scan_mark_found(const ScanPiece& piece, int conv, int flags) {
    scan_found_match = NO_POS;
    if (opt_hilite_search == 1) hilite_list_clear();
    if (flags & SEARCH_NON_MATCHING) return; // such a line has no match
    ScanText t = scan_prepare(piece, conv, 1);
    const char* s = nullptr;
    const char* e = nullptr;
    if (!search_pattern_find(&search_pattern, t.text, t.length, &s, &e, piece.edges,
                             search_pattern.flags & ~SEARCH_NON_MATCHING) ||
        s == nullptr)
        return;
    size_t at = static_cast<size_t>(s - t.text);
    scan_found_match = piece.base + convert_map_at(t.map, t.text, at, t.length);
    if (opt_hilite_search == 1) hilite_add_line_matches(piece.base, t.text, t.length, t.map, s, e);
}

// Tests one stretch of a line; with SEARCH_COLLECT_ALL its matches are
// recorded.
static void scan_test_piece(const ScanState* st, const ScanPiece& piece, ScanSeen* seen) {
    int collect = st->flags & SEARCH_COLLECT_ALL;
    ScanText t = scan_prepare(piece, st->conv, collect);
    if (collect && pattern_is_set(&filter_pattern) && !seen->filter)
        seen->filter =
            search_pattern_find(&filter_pattern, t.text, t.length, nullptr, nullptr, piece.edges,
                                filter_pattern.flags & ~SEARCH_NON_MATCHING);
    if (!pattern_is_set(&search_pattern)) return;
    const char* s = nullptr;
    const char* e = nullptr;
    if (!search_pattern_find(&search_pattern, t.text, t.length, &s, &e, piece.edges,
                             st->flags & ~SEARCH_NON_MATCHING))
        return;
    seen->search = true;
    if (collect && !(st->flags & SEARCH_NON_MATCHING))
        hilite_add_line_matches(piece.base, t.text, t.length, t.map, s, e);
}

// Whether the rest of the line can change nothing: a match of a search
// that neither collects nor is inverted decides it.
static bool scan_decided(const ScanState* st, const ScanSeen& seen) {
    return seen.search && !(st->flags & (SEARCH_COLLECT_ALL | SEARCH_NON_MATCHING));
}

// The verdict on the line [line_start, next_start) once its stretches are
// tested; last is the stretch still in the buffer, where a match ended
// the test.
static ScanResult scan_verdict(ScanState* st, FilePos line_start, FilePos next_start,
                               const ScanSeen& seen, const ScanPiece& last) {
    int collect = st->flags & SEARCH_COLLECT_ALL;
    bool hidden = seen.filter != ((filter_pattern.flags & SEARCH_NON_MATCHING) != 0);
    if (collect && pattern_is_set(&filter_pattern) && hidden)
        range_insert(&filter_ranges, line_start, next_start);
    if (!pattern_is_set(&search_pattern)) return SCAN_GO_ON;
    if (seen.search == ((st->flags & SEARCH_NON_MATCHING) != 0) || collect) return SCAN_GO_ON;
    if (--st->count > 0) return SCAN_GO_ON;
    scan_mark_found(last, st->conv, st->flags);
    return SCAN_FOUND;
}

// Up to count bytes of the input from pos into bytes: from a file on disk
// in large reads past the block cache (a long line would only push the
// screen's blocks out of it), else through the block cache. Fewer at the
// end of the input, or when broken off by Ctrl-C.
static size_t scan_read_at(FilePos pos, char* bytes, size_t count) {
    size_t got = 0;
    for (;;) {
        long n = in_read_file_at(pos + static_cast<FilePos>(got),
                                 reinterpret_cast<unsigned char*>(bytes) + got, count - got);
        if (n < 0) break; // not a file on disk
        got += static_cast<size_t>(n);
        if (n == 0 || got == count) return got;
    }
    if (in_seek(pos + static_cast<FilePos>(got)) != 0) return got;
    while (got < count && !abort_pending()) {
        const unsigned char* span;
        long n = in_forw_span(&span);
        if (n == END_OF_INPUT) break;
        size_t k = std::min(static_cast<size_t>(n), count - got);
        std::memcpy(bytes + got, span, k);
        got += k;
    }
    return got;
}

// The window of a long line from from on, which lies inside the stretch
// last: the bytes they share are kept, the rest is read. Its bytes end at
// the line's newline or after a window; the position after them (past
// the newline) as lr_forward_raw_upto gives it.
static FilePos scan_next_window(const ScanPiece& last, FilePos from, ScanPiece* next) {
    // One byte more than a window: whether the line ends right after it.
    scan_window_bytes.resize(scan_window + 1);
    char* bytes = scan_window_bytes.data();
    size_t kept = static_cast<size_t>(last.base + static_cast<FilePos>(last.length) - from);
    std::memmove(bytes, last.raw + (from - last.base), kept);
    bool printable = convert_printable_prefix(bytes, kept) == kept;
    size_t got = kept;
    const void* nl = nullptr;
    while (got <= scan_window && nl == nullptr) {
        size_t want = std::min(SCAN_READ_CHUNK, scan_window + 1 - got);
        char* chunk = bytes + got;
        size_t n = scan_read_at(from + static_cast<FilePos>(got), chunk, want);
        // Each chunk is looked at while it is in the cache: the newline
        // can only come where the printable bytes stop.
        size_t plain = printable ? convert_printable_prefix(chunk, n) : 0;
        if (plain < n) {
            nl = std::memchr(chunk + plain, '\n', n - plain);
            printable = printable && nl == chunk + plain;
        }
        got += n;
        if (n < want) break;
    }
    size_t n = nl != nullptr ? static_cast<size_t>(static_cast<const char*>(nl) - bytes)
                             : std::min(got, scan_window);
    *next = ScanPiece{from, bytes, n, PATTERN_NOT_AT_LINE_START, printable};
    return from + static_cast<FilePos>(n) + (nl != nullptr ? 1 : 0);
}

// Tests the line at line_start, whose first length bytes are in raw and
// whose next byte is at after. A line longer than the window is read on a
// window at a time, each overlapping the one before by more than a match
// is expected to take, so that memory stays bounded however long the line.
// *next: the start of the line after it.
static ScanResult scan_line(ScanState* st, FilePos line_start, const char* raw, size_t length,
                            FilePos after, FilePos* next) {
    ScanSeen seen;
    ScanPiece piece{line_start, raw, length, 0, false};
    // [line_start, printable_to): known to be printable ASCII.
    FilePos printable_to = line_start;
    for (;;) {
        bool more =
            piece.length == scan_window && after == piece.base + static_cast<FilePos>(piece.length);
        if (more) piece.edges |= PATTERN_NOT_AT_LINE_END;
        if (more && piece.base == line_start)
            piece.printable = convert_printable_prefix(raw, length) == length;
        if (piece.printable && piece.base <= printable_to)
            printable_to = piece.base + static_cast<FilePos>(piece.length);
        scan_test_piece(st, piece, &seen);
        if (!more || scan_decided(st, seen) || abort_pending()) break;
        after = scan_next_window(piece, after - static_cast<FilePos>(scan_overlap), &piece);
    }
    if (abort_pending()) return SCAN_INTERRUPTED;
    // A decided line is not read to its end: its end is found by newline.
    if (scan_decided(st, seen) && (piece.edges & PATTERN_NOT_AT_LINE_END)) {
        FilePos end = scan_line_end(after);
        if (end == NO_POS) return SCAN_INTERRUPTED;
        after = end;
    }
    *next = after;
    ScanResult r = scan_verdict(st, line_start, after, seen, piece);
    // The screen shows the found line from the row of its match: what the
    // scan saw spares reading the line back from there to its start, for
    // its rows and for its line number.
    if (r == SCAN_FOUND) {
        pr_note_printable_line(line_start, printable_to);
        ln_note_line(line_start, after - 1);
    }
    return r;
}
// No line came: the end of the input, or a read broken off by Ctrl-C,
// which must not read as the end where the pattern was not found.
static ScanResult scan_no_line() {
    return abort_pending() ? SCAN_INTERRUPTED : SCAN_STOP;
}

// Backward: the line that ends before pos, at most its last window in raw.
// A longer line is read again from its start, a window at a time, as
// forward. *start: the line's start; *after: the byte after what raw holds.
static FilePos scan_line_before(FilePos pos, const char** raw, size_t* length, FilePos* after) {
    FilePos start = lr_backward_raw_upto(pos, scan_window, raw, length);
    if (start == NO_POS || *length < scan_window) {
        *after = pos;
        return start;
    }
    start = in_line_start(pos - 1);
    if (start == NO_POS) return NO_POS;
    *after = lr_forward_raw_upto(start, scan_window, raw, length);
    return *after == NO_POS ? NO_POS : start;
}

// Reads the next line and tests it; *line_start is its start.
static ScanResult scan_next_line(ScanState* st, FilePos* line_start) {
    const char* raw = nullptr;
    size_t length = 0;
    FilePos after = NO_POS;
    if (st->flags & SEARCH_FORWARD) {
        after = lr_forward_raw_upto(st->pos, scan_window, &raw, &length);
        if (after == NO_POS) return scan_no_line();
        *line_start = st->pos;
        if (st->line > 0) st->line++;
    } else {
        FilePos start = scan_line_before(st->pos, &raw, &length, &after);
        if (start == NO_POS) return scan_no_line();
        *line_start = st->pos = start;
        if (st->line > 0) st->line--;
    }
    if (abort_pending()) return SCAN_INTERRUPTED; // the line may be cut short
    if (st->limit > 0) st->limit--;
    ScanResult r = SCAN_GO_ON;
    FilePos next = after;
    if (!line_hidden_by_filter(*line_start))
        r = scan_line(st, *line_start, raw, length, after, &next);
    else if (st->flags & SEARCH_FORWARD)
        next = scan_line_end(after);
    if (r == SCAN_INTERRUPTED || next == NO_POS) return SCAN_INTERRUPTED;
    if (st->flags & SEARCH_FORWARD) st->pos = next;
    scan_hint(st);
    return r;
}

static int scan_at_end(const ScanState* st) {
    if (st->limit == 0) return 1;
    if (st->end == NO_POS) return 0;
    return st->flags & SEARCH_FORWARD ? st->pos >= st->end : st->pos <= st->end;
}

FilePos search_found_match() {
    return scan_found_match;
}

void search_scan_init() {
    scan_window = SCAN_WINDOW;
    scan_overlap = SCAN_OVERLAP;
    scan_in_place = 1;
    scan_found_match = NO_POS;
}

void search_scan_set_window(size_t window, size_t overlap) {
    scan_window = window;
    scan_overlap = overlap;
}

void search_scan_set_in_place(int allowed) {
    scan_in_place = allowed;
}

int search_scan_lines(FilePos start, FilePos end, int flags, int count, int line_limit,
                      FilePos* found_line, FilePos* reached) {
    if (abort_pending()) return -1;
    ScanState st{start, end, flags, count, line_limit, 0, start, convert_flags_for_scan()};
    if (opt_line_numbers) st.line = ln_find(start);
    int blocks = block_scan_usable(flags, line_limit);
    block_scan_begin();
    for (;;) {
        if (abort_pending()) return -1;
        if (scan_at_end(&st)) break;
        if (blocks) {
            LineNo skipped = 0;
            bool forward = flags & SEARCH_FORWARD;
            BlockStep step =
                (forward ? block_scan_skip : block_scan_skip_back)(&st.pos, end, st.conv, &skipped);
            if (st.line > 0) st.line += forward ? skipped : -skipped;
            scan_hint(&st);
            if (step == BLOCK_OFF) blocks = 0;
            if (step == BLOCK_SKIPPED || scan_at_end(&st)) continue;
        }
        FilePos line_start = NO_POS;
        ScanResult r = scan_next_line(&st, &line_start);
        if (r == SCAN_INTERRUPTED) return -1;
        if (r == SCAN_STOP) break;
        if (r == SCAN_FOUND) {
            if (found_line != nullptr) *found_line = line_start;
            if (reached != nullptr) *reached = st.pos;
            return 0;
        }
    }
    if (reached != nullptr) *reached = st.pos;
    return st.count;
}
