// The search and filter patterns as installed, and the case rule: -i 1
// ignores case only while the pattern has no capital, -i 2 always, and
// lines are then lowered before matching (search/convert.cpp). The scans,
// highlights and the filter that use them are in the sibling files.
#include "search/search.h"

#include "search/hilite.h"
#include "search/ranges.h"
#include "settings/option_table.h"

SearchPattern search_pattern;
SearchPattern filter_pattern;
int pattern_has_upper = 0;
int search_fold_case = 0;

void search_pattern_forget(SearchPattern* record) {
    pattern_discard(&record->compiled);
    record->text.clear();
    record->has_text = false;
}

void search_state_reset() {
    search_pattern_forget(&search_pattern);
    search_pattern_forget(&filter_pattern);
    search_pattern.flags = filter_pattern.flags = 0;
    pattern_has_upper = 0;
    search_fold_case = 0;
    ranges_init();
    hilite_init();
}

static void search_update_case_rule(const std::string& text) {
    pattern_has_upper = 0;
    for (char c : text)
        if (c >= 'A' && c <= 'Z') pattern_has_upper = 1;
    if (pattern_has_upper)
        search_fold_case = opt_ignore_case == 2 ? 2 : 0;
    else
        search_fold_case = opt_ignore_case;
}

int search_pattern_install(SearchPattern* record, const char* text, int flags) {
    if (pattern_build(text, flags, &record->compiled) != 0) return -1;
    if (flags & SEARCH_NO_REGEX) pattern_discard(&record->compiled);
    record->text = text;
    record->has_text = true;
    if ((flags & SEARCH_NO_REGEX) && opt_ignore_case == 2)
        for (char& c : record->text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    record->flags = flags;
    search_update_case_rule(text);
    return 0;
}

int pattern_is_set(const SearchPattern* record) {
    if (record->flags & SEARCH_NO_REGEX) return record->has_text;
    return !pattern_is_absent(record->compiled);
}

void search_case_changed() {
    if (pattern_has_upper)
        search_pattern_forget(&search_pattern);
    else
        search_fold_case = opt_ignore_case;
}

int search_pattern_find(const SearchPattern* record, const char* line, size_t length,
                        const char** start, const char** end, int not_at_line_start, int flags) {
    return pattern_find(record->compiled, record->text.c_str(), line, length, start, end,
                        not_at_line_start, flags);
}
