#pragma once
// The two caches of input ranges that the display asks about: the matches
// of the search pattern, and the lines that the filter hides (one range
// per line, from its start to the next line's start); and the input range
// for which both are complete.

#include <map>

#include "base/types.h"

// Non-overlapping ranges, start -> end (end exclusive).
using RangeList = std::map<FilePos, FilePos>;

extern RangeList hilite_ranges;
extern RangeList filter_ranges;
// The input range whose matches and hidden lines are in the lists; both
// NO_POS when none is.
extern FilePos ranges_ready_from;
extern FilePos ranges_ready_to;

// Adds [start, end) clipped against its neighbours; nothing when that
// leaves it empty.
void range_insert(RangeList* list, FilePos start, FilePos end);
// Whether some range overlaps [start, end); end NO_POS reaches to the end.
int range_overlaps(const RangeList& list, FilePos start, FilePos end);
// Empties one list; the prepared range goes with it.
void ranges_clear(RangeList* list);

void ranges_init();
