#pragma once
// The two patterns (the search's and the display filter's) and the case
// rule.

#include <string>

#include "search/pattern.h"

struct SearchPattern {
    CompiledPattern* compiled = nullptr; // none for literal text matched as bytes
    std::string text;
    bool has_text = false;
    int flags = 0; // the search flags it was installed with
};

extern SearchPattern search_pattern;
extern SearchPattern filter_pattern;

// Every search module back to its start: no patterns, no highlights.
void search_state_reset();
// Builds text into record: 0, or -1 (reported) with record unchanged.
int search_pattern_install(SearchPattern* record, const char* text, int flags);
int pattern_is_set(const SearchPattern* record);
// Frees the record's text and compiled form.
void search_pattern_forget(SearchPattern* record);
// After -i changed at run time: a search pattern with capitals is
// forgotten (the next repeat compiles it again from the history under the
// new rule); the others are compiled again under the new -i.
void search_case_changed();
// Whether the record matches the line (already converted).
int search_pattern_find(const SearchPattern* record, const char* line, size_t length,
                        const char** start, const char** end, int edges, int flags);
