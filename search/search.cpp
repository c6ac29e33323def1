// The search and filter patterns as installed, and the case rule: -i 1
// ignores case only while the pattern has no capital, -i 2 always; each
// pattern is compiled to ignore case or not (search/pattern.cpp). The
// scans, highlights and the filter that use them are in the sibling files.
#include "search/search.h"

#include "search/hilite.h"
#include "search/ranges.h"
#include "search/scan.h"
#include "settings/option_table.h"

SearchPattern search_pattern;
SearchPattern filter_pattern;

void search_pattern_forget(SearchPattern* record) {
    pattern_discard(&record->compiled);
    record->text.clear();
    record->has_text = false;
}

void search_state_reset() {
    search_pattern_forget(&search_pattern);
    search_pattern_forget(&filter_pattern);
    search_pattern.flags = filter_pattern.flags = 0;
    ranges_init();
    hilite_init();
    search_scan_init();
}

// Whether text is matched ignoring case under the current -i.
static int search_folds(const char* text) {
    return pattern_has_capital(text) ? opt_ignore_case == 2 : opt_ignore_case != 0;
}

int search_pattern_install(SearchPattern* record, const char* text, int flags) {
    if (pattern_build(text, flags, search_folds(text), &record->compiled) != 0) return -1;
    record->text = text;
    record->has_text = true;
    record->flags = flags;
    return 0;
}

int pattern_is_set(const SearchPattern* record) {
    if (record->flags & SEARCH_NO_REGEX) return record->has_text;
    return !pattern_is_absent(record->compiled);
}

// The pattern under the new -i. One that cannot be matched by characters
// (broken UTF-8) is reported and left as it was.
static void search_rebuild(SearchPattern* record) {
    if (!record->has_text) return;
    const char* text = record->text.c_str();
    pattern_build(text, record->flags, search_folds(text), &record->compiled);
}

void search_case_changed() {
    if (search_pattern.has_text && pattern_has_capital(search_pattern.text.c_str()))
        search_pattern_forget(&search_pattern);
    search_rebuild(&search_pattern);
    search_rebuild(&filter_pattern);
}

int search_pattern_find(const SearchPattern* record, const char* line, size_t length,
                        const char** start, const char** end, int edges, int flags) {
    return pattern_find(record->compiled, record->text.c_str(), line, length, start, end, edges,
                        flags);
}
