// Highlights. Matches of the search pattern are recorded as input ranges
// (search/ranges.cpp) for the stretch of input about to be shown, a margin
// of three line buffers beyond the request, so that scrolling a few rows
// scans nothing new. Line assembly asks per character whether it lies in
// one; the rows on screen are rebuilt through the row reader when the
// highlighting changes.
#include "search/hilite.h"

#include "display/line_assembly.h"
#include "display/line_reader.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "search/convert.h"
#include "search/filter.h"
#include "search/ranges.h"
#include "search/scan.h"
#include "search/search.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/output.h"

int hilite_hidden = 0;

void hilite_init() {
    hilite_hidden = 0;
}

void hilite_list_clear() {
    ranges_clear(&hilite_ranges);
}

void hilite_add_line_matches(FilePos line_start, const char* line, size_t length,
                             const ConvOffset* map, const char* first, const char* first_end) {
    const char* start = first;
    const char* end = first_end;
    for (;;) {
        if (end > start) {
            FilePos from =
                line_start + convert_map_at(map, line, static_cast<size_t>(start - line), length);
            FilePos to =
                line_start + convert_map_at(map, line, static_cast<size_t>(end - line), length);
            range_insert(&hilite_ranges, from, to);
        }
        // After an empty match the next one is looked for one byte on, so
        // that a pattern like $ moves along the line instead of finding
        // the same place again.
        const char* from = end > start ? end : start + 1;
        if (from > line + length) return;
        const char* s = nullptr;
        const char* e = nullptr;
        size_t rest = length - static_cast<size_t>(from - line);
        if (!search_pattern_find(&search_pattern, from, rest, &s, &e, 1, search_pattern.flags) ||
            s == nullptr)
            return;
        start = s;
        end = e;
    }
}

// The line after count raw lines forward from pos: where a scan limited
// to count lines stops.
static FilePos hilite_limit(FilePos pos, int count) {
    if (count < 0) return NO_POS;
    for (int i = 0; i < count && pos != NO_POS; i++)
        pos = lr_forward_raw(pos, nullptr, nullptr);
    return pos;
}

void hilite_precompute(FilePos s, FilePos e, int line_limit) {
    if (!pattern_is_set(&search_pattern) && !filter_active()) return;
    FilePos margin = 3 * static_cast<FilePos>(la_capacity());
    FilePos limit = hilite_limit(s, line_limit);
    FilePos from = s;
    if (ranges_ready_from == NO_POS || (e != NO_POS && e < ranges_ready_from) ||
        s > ranges_ready_to) {
        ranges_clear(&hilite_ranges);
        ranges_clear(&filter_ranges);
        if (e != NO_POS) e += margin;
    } else {
        if (e == NO_POS || e > ranges_ready_to) {
            if (e != NO_POS) e += margin;
        } else {
            e = ranges_ready_from;
        }
        if (s < ranges_ready_from) {
            s = s > margin ? s - margin : 0;
            from = s;
        } else {
            s = ranges_ready_to;
            from = ranges_ready_from;
        }
    }
    if (e != NO_POS && limit != NO_POS && e > limit) e = limit;
    FilePos to = ranges_ready_to;
    if (e == NO_POS || e > s) {
        FilePos reached = NO_POS;
        int flags = (search_pattern.flags & SEARCH_NO_REGEX) | SEARCH_FORWARD | SEARCH_COLLECT_ALL;
        if (search_scan_lines(s, e, flags, 0, line_limit, nullptr, &reached) == -1) return;
        if (to == NO_POS || reached > to) to = reached;
    }
    ranges_ready_from = from;
    ranges_ready_to = to;
}

int range_is_highlighted(FilePos s, FilePos e, int ignore_hidden, int* found) {
    if (found != nullptr) *found = 0;
    if (!opt_status_column && unread_mark_start != NO_POS && s < unread_mark_end &&
        (e == NO_POS || e > unread_mark_start))
        return 1;
    if (!range_overlaps(hilite_ranges, s, e)) return 0;
    if (found != nullptr) *found = 1;
    if (opt_hilite_search == 0) return 0;
    return ignore_hidden || !hilite_hidden;
}

// Rebuilds the line shown on text row r and writes it there.
static void hilite_redraw_row(int r) {
    lr_forward_row(pt_get(r));
    con_goto_row(r);
    out_line(la_chars(), la_row_attrs());
}

void hilite_redraw_screen(int all) {
    sc_run_deferred();
    int saved = hilite_hidden;
    if (!all) {
        if (hilite_hidden) return;
        hilite_hidden = 1;
    }
    for (int r = 0; r < screen_height - 1; r++)
        if (pt_get(r) != NO_POS) hilite_redraw_row(r);
    con_lower_left();
    hilite_hidden = saved;
}

void hilite_whole_screen() {
    ScreenAnchor anchor;
    pt_anchor(&anchor);
    if (anchor.pos == NO_POS) return;
    hilite_precompute(anchor.pos, pt_get(ROW_AFTER_BOTTOM), -1);
    hilite_redraw_screen(1);
}

void hilite_toggle() {
    if (!pattern_is_set(&search_pattern)) {
        report_error("No previous regular expression");
        return;
    }
    hilite_hidden = !hilite_hidden;
    hilite_redraw_screen(1);
}

void hilite_settings_changed() {
    hilite_list_clear();
    hilite_hidden = 0;
    if (opt_hilite_search == 2) hilite_whole_screen();
}

void unread_mark_clear() {
    if (unread_mark_start == NO_POS) return;
    FilePos start = unread_mark_start;
    FilePos end = unread_mark_end;
    unread_mark_start = unread_mark_end = NO_POS;
    sc_run_deferred();
    int redrawn = 0;
    for (int r = 0; r < screen_height - 1; r++) {
        FilePos pos = pt_get(r);
        FilePos next = pt_get(r + 1);
        if (pos == NO_POS || pos >= end || (next != NO_POS && next <= start)) continue;
        hilite_redraw_row(r);
        redrawn = 1;
    }
    if (redrawn) con_lower_left();
}
