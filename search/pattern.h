#pragma once
// Compiled search patterns over PCRE2 (byte mode): building one from the
// typed text, and finding the first match in one converted line.

#include <cstddef>

// The library's compiled form; none is a null pointer.
struct CompiledPattern;

// Bits of the search flags that matter here.
constexpr int SEARCH_FORWARD = 0x1;
constexpr int SEARCH_BACKWARD = 0x2;
constexpr int SEARCH_KEEP_POS = 0x4;
constexpr int SEARCH_COLLECT_ALL = 0x10;
constexpr int SEARCH_NON_MATCHING = 0x100;
constexpr int SEARCH_PAST_EOF = 0x200;
constexpr int SEARCH_FIRST_FILE = 0x400;
constexpr int SEARCH_NO_REGEX = 0x1000;
constexpr int SEARCH_FILTER = 0x2000;
constexpr int SEARCH_REPEATED = 0x4000;

// Compiles text into *out, replacing nothing on failure: 0, or -1 after
// reporting the library's message. With fold, case is ignored in any
// script (the library's caseless matching, by characters in UTF-8). Text
// with SEARCH_NO_REGEX is compiled only to ignore case; otherwise *out
// becomes none and pattern_find compares bytes.
int pattern_build(const char* text, int flags, int fold, CompiledPattern** out);
// Whether text holds a capital letter (any script's in UTF-8, else A-Z).
int pattern_has_capital(const char* text);
void pattern_discard(CompiledPattern** pattern);
int pattern_is_absent(const CompiledPattern* pattern);
// What pattern_find's text is when it is not a whole line: a stretch that
// the line's start, or its end, lies outside of (^ and $ match not there).
constexpr int PATTERN_NOT_AT_LINE_START = 1;
constexpr int PATTERN_NOT_AT_LINE_END = 2;
// Whether the line counts as matching (inverted by SEARCH_NON_MATCHING).
// On an actual match *start and *end (when given) point at the match in
// line. literal is the pattern text, used with SEARCH_NO_REGEX when nothing
// was compiled. edges: the PATTERN_NOT_AT_LINE_ bits. A failed match of any
// kind, resource limits included, is no match.
int pattern_find(const CompiledPattern* pattern, const char* literal, const char* line,
                 size_t length, const char** start, const char** end, int edges, int flags);

// Whether a match of the pattern in a block of whole lines joined by
// newlines always starts at or before each line's own first match, so that
// a block can be tested in one call and only the lines a candidate points
// at need testing alone.
int pattern_block_capable(const CompiledPattern* pattern);
// The offset in block of the first candidate match at or after from: 1
// found, 0 none, -1 the library gave up (limits): test the lines alone.
int pattern_block_find(const CompiledPattern* pattern, const char* block, size_t length,
                       size_t from, size_t* start);

// The library's limits: steps of one match, and backtracking depth.
constexpr unsigned PATTERN_MATCH_LIMIT = 10000000;
constexpr unsigned PATTERN_DEPTH_LIMIT = 100000;
