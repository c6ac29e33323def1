// The display filter: its pattern lives in search/search.cpp, the lines it
// hides in search/ranges.cpp, filled by the highlight scan before rows are
// built. Positions are line starts in the current input.
#include "search/filter.h"

#include "input/buffer.h"
#include "search/ranges.h"
#include "search/search.h"
#include "terminal/repaint.h"

int filter_install(const char* text, int flags) {
    ranges_clear(&filter_ranges);
    int result = 0;
    if (text != nullptr && *text != 0)
        result = search_pattern_install(&filter_pattern, text, flags);
    else
        search_pattern_forget(&filter_pattern);
    repaint_request(REPAINT_SCREEN);
    return result;
}

int filter_active() {
    if (in_flags() & IN_HELP) return 0;
    return pattern_is_set(&filter_pattern);
}

int line_hidden_by_filter(FilePos pos) {
    if (in_flags() & IN_HELP) return 0;
    return filter_ranges.count(pos) != 0;
}
