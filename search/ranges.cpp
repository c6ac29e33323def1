// The match and hidden-line caches, as sorted maps of input ranges (byte
// offsets of the current input). Ranges never overlap, so both their starts
// and their ends are in order and one lookup finds any overlap.
#include "search/ranges.h"

RangeList hilite_ranges;
RangeList filter_ranges;
FilePos ranges_ready_from = NO_POS;
FilePos ranges_ready_to = NO_POS;

void range_insert(RangeList* list, FilePos start, FilePos end) {
    auto next = list->upper_bound(start);
    if (next != list->begin()) {
        auto before = std::prev(next);
        if (before->second > start) start = before->second;
    }
    if (next != list->end() && end > next->first) end = next->first;
    if (start < end) list->emplace_hint(next, start, end);
}

int range_overlaps(const RangeList& list, FilePos start, FilePos end) {
    auto next = list.upper_bound(start);
    if (next != list.begin() && std::prev(next)->second > start) return 1;
    return next != list.end() && (end == NO_POS || end > next->first);
}

void ranges_clear(RangeList* list) {
    list->clear();
    ranges_ready_from = NO_POS;
    ranges_ready_to = NO_POS;
}

void ranges_init() {
    ranges_clear(&hilite_ranges);
    ranges_clear(&filter_ranges);
}
