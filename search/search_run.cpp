// Running one search in the current input: installing or repeating the
// pattern with the highlight bookkeeping that goes with it, the start row
// from the position table under -a, the scan (search/scan.cpp) and the jump
// to the found line. Searching on into other files is the command layer's.
#include "search/search_run.h"

#include "display/jump.h"
#include "display/line_reader.h"
#include "display/position_table.h"
#include "input/buffer.h"
#include "search/hilite.h"
#include "search/scan.h"
#include "search/search.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/output.h"

static SearchHistoryNewest search_history_newest = nullptr;

void search_set_history_hook(SearchHistoryNewest newest) {
    search_history_newest = newest;
}

static int search_new_pattern(int flags, const char* text) {
    if (search_pattern_install(&search_pattern, text, flags) != 0) return -1;
    if (opt_hilite_search == 0) return 0;
    hilite_redraw_screen(0);
    hilite_hidden = 0;
    hilite_list_clear();
    if (opt_hilite_search == 2) hilite_whole_screen();
    return 0;
}

static int search_repeat_pattern(int flags) {
    if (!pattern_is_set(&search_pattern)) {
        const char* newest = search_history_newest != nullptr ? search_history_newest() : nullptr;
        if (newest == nullptr || *newest == 0) {
            report_error("No previous regular expression");
            return -1;
        }
        // A pattern that no longer compiles has been reported already.
        if (search_pattern_install(&search_pattern, newest, flags) != 0) return -1;
        if (opt_hilite_search == 2 && !hilite_hidden) hilite_whole_screen();
    }
    if ((flags ^ search_pattern.flags) & SEARCH_NO_REGEX) {
        report_error("Please re-enter search pattern");
        return -1;
    }
    if (opt_hilite_search == 1) hilite_redraw_screen(0);
    if (opt_hilite_search == 2 && hilite_hidden) {
        hilite_hidden = 0;
        hilite_whole_screen();
    }
    hilite_hidden = 0;
    return 0;
}

// The entry of the first row at or after (forward) or before (backward)
// entry i that shows a line; NO_POS when none does.
static FilePos search_row_from(int i, int forward) {
    int last = screen_height - 1; // the entry after the bottom row
    for (; i >= 0 && i <= last; i += forward ? 1 : -1)
        if (pt_get(i) != NO_POS) return pt_get(i);
    return NO_POS;
}

// Where the scan starts when nothing is on the screen: the start, or for
// a backward search the end (read first when its length is not known).
static FilePos search_start_empty(int forward) {
    if (forward) return 0;
    if (in_length() == NO_POS) in_seek_end();
    return in_length() == NO_POS ? in_tell() : in_length();
}

// The screen line the scan starts at, by -a: 0 is the top, negative lines
// count from the bottom; after 1 means the line after the target line.
static FilePos search_start_on_screen(int flags) {
    int forward = flags & SEARCH_FORWARD;
    int repeated = flags & SEARCH_REPEATED;
    int index;
    if (opt_search_skip_screen == 1)
        index = pt_row_index(forward ? -2 : 0);
    else if (opt_search_skip_screen == 2 && !repeated)
        index = pt_row_index(forward ? 0 : -2);
    else
        index = pt_row_index(jump_target_line) + (forward ? 1 : 0);
    return search_row_from(index, forward);
}

// Where the screen shows the found line from: its start, unless its match
// lies further into the line than the rows from the target row down reach
// (a long line); then the row that holds the match, which else would not
// be seen.
static FilePos search_target(FilePos line_start, FilePos match) {
    if (match == NO_POS || match <= line_start) return line_start;
    int rows = screen_height - 1 - pt_row_index(jump_target_line);
    FilePos pos = line_start;
    for (int i = 0; i < rows; i++) {
        FilePos next = lr_forward_row(pos);
        if (next == NO_POS || next > match) return line_start;
        pos = next;
    }
    FilePos row = lr_backward_row(match + 1);
    return row == NO_POS ? line_start : row;
}

int search_run(int flags, const char* text, int count) {
    if (text != nullptr && *text != 0) {
        if (search_new_pattern(flags, text) != 0) return -1;
    } else {
        flags |= SEARCH_REPEATED;
        if (search_repeat_pattern(flags) != 0) return -1;
    }
    int forward = flags & SEARCH_FORWARD;
    FilePos start = pt_all_empty() ? search_start_empty(forward) : search_start_on_screen(flags);
    if (start == NO_POS) {
        if (flags & SEARCH_PAST_EOF) return count;
        report_error("Nothing to search");
        return -1;
    }
    FilePos found = NO_POS;
    int result = search_scan_lines(start, NO_POS, flags, count, -1, &found, nullptr);
    if (result == -1) return -1;
    if (result == 0 && !(flags & SEARCH_KEEP_POS))
        jp_jump_to(search_target(found, search_found_match()), jump_target_line);
    if (opt_hilite_search == 1) hilite_redraw_screen(1);
    return result;
}
