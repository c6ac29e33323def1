// Searching across the file list: the current file first (or the first or
// last file with SEARCH_FIRST_FILE), then on through the list while matches
// are missing and SEARCH_PAST_EOF allows it. The search in one file is
// search/search_run.cpp; switching files is input/open_file.cpp.
#include "commands/multi_file_search.h"

#include "input/buffer.h"

#include "commands/open_file.h"
#include "search/pattern.h"
#include "search/search_run.h"
#include "terminal/output.h"

// Opens the file where the search goes on: 0, or 1 when there is none.
static int mfs_open_next(int flags) {
    return flags & SEARCH_FORWARD ? open_next_file(1) : open_prev_file(1);
}

static int mfs_search(int* flags, const char* text, int count, int* changed) {
    if (*flags & SEARCH_FIRST_FILE) {
        int failed = *flags & SEARCH_FORWARD ? open_first_file() : open_last_file();
        if (failed) return -1;
        *flags &= ~SEARCH_FIRST_FILE;
        *changed = 1;
    }
    for (;;) {
        int missing = search_run(*flags, text, count);
        *flags &= ~SEARCH_KEEP_POS;
        if (missing <= 0) return missing;
        if (!(*flags & SEARCH_PAST_EOF) || mfs_open_next(*flags) != 0) {
            report_error("Pattern not found");
            return 1;
        }
        *changed = 1;
        count = missing;
    }
}

int multi_file_search(int* flags, const char* text, int count) {
    in_allow_wait(); // a search reads on, and may wait for a pipe's data
    FileEntry* start = hold_current();
    int changed = 0;
    int result = mfs_search(flags, text, count, &changed);
    if (result == 0)
        release_entry(start);
    else if (changed)
        recover_after_failure(start);
    else
        release_entry(start);
    return result;
}
