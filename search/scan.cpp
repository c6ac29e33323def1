// The line scan behind searches and highlights: raw lines are read with the
// row reader's raw readers (display/line_reader.cpp), converted
// (search/convert.cpp) and matched one at a time; searches first let
// search/block_scan.cpp skip whole blocks of lines that cannot match.
// Positions are line starts in the current input; line numbers are counted
// along when they are in use, and left behind as hints for later lookups.
#include "search/scan.h"

#include <cstring>
#include <vector>

#include "base/events.h"
#include "display/line_numbers.h"
#include "display/line_reader.h"
#include "search/block_scan.h"
#include "search/convert.h"
#include "search/filter.h"
#include "search/hilite.h"
#include "search/ranges.h"
#include "search/search.h"
#include "settings/option_table.h"

// A line-number hint is left each time the scan has moved this far.
constexpr FilePos SCAN_HINT_SPACING = 2048;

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

static void scan_hint(ScanState* st) {
    if (st->line <= 0) return;
    FilePos moved = st->pos > st->hinted ? st->pos - st->hinted : st->hinted - st->pos;
    if (moved <= SCAN_HINT_SPACING) return;
    ln_cache_add(st->line, st->pos);
    st->hinted = st->pos;
}

// Converts the raw line into scan_text, with its map when with_map is 1;
// the converted length.
static size_t scan_convert(const char* raw, size_t length, int conv, int with_map) {
    size_t room = convert_size(length, conv);
    if (scan_text.size() < room) scan_text.resize(room);
    ConvOffset* map = nullptr;
    if (with_map) {
        scan_map.assign(room, -1);
        map = scan_map.data();
    }
    return convert_line(scan_text.data(), raw, length, map, conv);
}

// With -g 1 the found line's matches are the only ones shown.
static void scan_mark_found(FilePos line_start, const char* raw, size_t length, int conv,
                            int flags) {
    if (opt_hilite_search != 1) return;
    hilite_list_clear();
    if (flags & SEARCH_NON_MATCHING) return; // such a line has no match
    size_t n = scan_convert(raw, length, conv, 1);
    const char* s = nullptr;
    const char* e = nullptr;
    if (search_pattern_find(&search_pattern, scan_text.data(), n, &s, &e, 0,
                            search_pattern.flags & ~SEARCH_NON_MATCHING) &&
        s != nullptr)
        hilite_add_line_matches(line_start, scan_text.data(), n, scan_map.data(), s, e);
}

// Tests one line [line_start, next_start).
static ScanResult scan_test_line(ScanState* st, FilePos line_start, FilePos next_start,
                                 const char* raw, size_t length) {
    int collect = st->flags & SEARCH_COLLECT_ALL;
    size_t n = scan_convert(raw, length, st->conv, collect);
    const char* text = scan_text.data();
    if (collect && pattern_is_set(&filter_pattern) &&
        search_pattern_find(&filter_pattern, text, n, nullptr, nullptr, 0, filter_pattern.flags))
        range_insert(&filter_ranges, line_start, next_start);
    if (!pattern_is_set(&search_pattern)) return SCAN_GO_ON;
    const char* s = nullptr;
    const char* e = nullptr;
    if (!search_pattern_find(&search_pattern, text, n, &s, &e, 0, st->flags)) return SCAN_GO_ON;
    if (collect) {
        if (s != nullptr) hilite_add_line_matches(line_start, text, n, scan_map.data(), s, e);
        return SCAN_GO_ON;
    }
    if (--st->count > 0) return SCAN_GO_ON;
    scan_mark_found(line_start, raw, length, st->conv, st->flags);
    return SCAN_FOUND;
}

// No line came: the end of the input, or a read broken off by Ctrl-C,
// which must not read as the end where the pattern was not found.
static ScanResult scan_no_line() {
    return abort_pending() ? SCAN_INTERRUPTED : SCAN_STOP;
}

// Reads the next line and tests it; *line_start is its start.
static ScanResult scan_next_line(ScanState* st, FilePos* line_start) {
    const char* raw = nullptr;
    size_t length = 0;
    FilePos before = st->pos;
    if (st->flags & SEARCH_FORWARD) {
        FilePos next = lr_forward_raw(st->pos, &raw, &length);
        if (next == NO_POS) return scan_no_line();
        *line_start = st->pos;
        st->pos = next;
        if (st->line > 0) st->line++;
    } else {
        FilePos start = lr_backward_raw(st->pos, &raw, &length);
        if (start == NO_POS) return scan_no_line();
        *line_start = st->pos = start;
        if (st->line > 0) st->line--;
    }
    if (abort_pending()) return SCAN_INTERRUPTED; // the line may be cut short
    if (st->limit > 0) st->limit--;
    scan_hint(st);
    if (line_hidden_by_filter(*line_start)) return SCAN_GO_ON;
    FilePos next_start = st->flags & SEARCH_FORWARD ? st->pos : before;
    return scan_test_line(st, *line_start, next_start, raw, length);
}

static int scan_at_end(const ScanState* st) {
    if (st->limit == 0) return 1;
    if (st->end == NO_POS) return 0;
    return st->flags & SEARCH_FORWARD ? st->pos >= st->end : st->pos <= st->end;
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
