// Patterns over PCRE2 in byte mode (no UTF flag, except that a pattern
// ignoring case in UTF-8 text is matched by characters): one compiled form
// for a single line, and, for patterns that allow it, a multi-line form that tests
// a block of whole lines in one call. The JIT compiler is used when the
// library has it; match and depth limits keep a pathological pattern on a
// huge line from exhausting time or stack. Lines arrive already converted
// (search/convert.cpp); offsets here are bytes of the converted line.
#include "search/pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/process.h"
#include "terminal/output.h"
#include "text/charset.h"

struct CompiledPattern {
    pcre2_code* line = nullptr;
    pcre2_code* block = nullptr; // null when blocks must be tested line by line
};

// One match context and one match-data record serve every pattern: there
// is one thread and one match at a time.
static pcre2_general_context* pattern_memory = nullptr;
static pcre2_compile_context* pattern_compile_context = nullptr;
static pcre2_match_context* pattern_context = nullptr;
static pcre2_match_data* pattern_data = nullptr;
static pcre2_jit_stack* pattern_jit_stack = nullptr;
static pcre2_code* pattern_capital = nullptr;

// The JIT's own stack; a pattern that needs more fails like any limit.
constexpr size_t PATTERN_JIT_STACK_START = 32 * 1024;
constexpr size_t PATTERN_JIT_STACK_MAX = 1024 * 1024;

// The library allocates through jorp's allocation, which never returns
// null ("Cannot allocate memory" ends the program).
static void* pattern_alloc(size_t size, void*) {
    return alloc_or_die(1, size);
}
static void pattern_free(void* block, void*) {
    std::free(block);
}

static void pattern_setup() {
    if (pattern_context != nullptr) return;
    pattern_memory = pcre2_general_context_create(pattern_alloc, pattern_free, nullptr);
    pattern_compile_context = pcre2_compile_context_create(pattern_memory);
    pattern_context = pcre2_match_context_create(pattern_memory);
    pattern_data = pcre2_match_data_create(1, pattern_memory);
    pattern_jit_stack =
        pcre2_jit_stack_create(PATTERN_JIT_STACK_START, PATTERN_JIT_STACK_MAX, pattern_memory);
    pcre2_set_match_limit(pattern_context, PATTERN_MATCH_LIMIT);
    pcre2_set_depth_limit(pattern_context, PATTERN_DEPTH_LIMIT);
    if (pattern_jit_stack != nullptr)
        pcre2_jit_stack_assign(pattern_context, nullptr, pattern_jit_stack);
}

// Text that may let a block match miss a line that matches alone: views
// past the line's edges (lookbehind, subject anchors, negative lookahead),
// choices that the next line can spoil (atomic groups, possessive
// quantifiers, verbs, subroutine calls) and option changes other than the
// plain letters. Checked as plain substrings, which can only err towards
// testing line by line.
static const char* const PATTERN_BLOCK_UNSAFE[] = {"(*", "\\A", "\\G", "\\z",  "\\Z", "*+",
                                                   "++", "?+",  "}+",  "\\g<", "\\g'"};

static int pattern_groups_safe(const char* text) {
    for (const char* p = std::strstr(text, "(?"); p != nullptr; p = std::strstr(p + 1, "(?")) {
        const char* q = p + 2;
        while (*q != 0 && std::strchr("imsxn", *q) != nullptr)
            q++;
        if (*q != ':' && !(*q == ')' && q > p + 2)) return 0;
    }
    return 1;
}

static int pattern_text_block_safe(const char* text) {
    for (const char* unsafe : PATTERN_BLOCK_UNSAFE)
        if (std::strstr(text, unsafe) != nullptr) return 0;
    return pattern_groups_safe(text);
}

static pcre2_code* pattern_compile(const char* text, uint32_t options, int* error) {
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text), PCRE2_ZERO_TERMINATED,
                                     options, error, &offset, pattern_compile_context);
    if (code != nullptr) pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return code;
}

static void pattern_report(int error) {
    PCRE2_UCHAR message[256];
    if (pcre2_get_error_message(error, message, sizeof message) < 0)
        std::strcpy(reinterpret_cast<char*>(message), "?");
    report_error("%s", {reinterpret_cast<const char*>(message)});
}

// Case is ignored by the library, so that escapes keep their meaning (\D
// stays a non-digit) and every script's letters match their other case;
// in UTF-8 that takes matching by characters, where a broken sequence in a
// line simply matches nothing.
static uint32_t pattern_options(int flags, int fold) {
    uint32_t options = flags & SEARCH_NO_REGEX ? PCRE2_LITERAL : 0;
    if (fold) options |= PCRE2_CASELESS;
    if (fold && cs_utf8_active) options |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    return options;
}

int pattern_build(const char* text, int flags, int fold, CompiledPattern** out) {
    // Literal text is compared byte by byte unless case is ignored; the
    // empty text keeps its own rule (it matches any line but an empty one).
    if ((flags & SEARCH_NO_REGEX) && (!fold || *text == 0)) {
        pattern_discard(out);
        return 0;
    }
    pattern_setup();
    uint32_t options = pattern_options(flags, fold);
    int error = 0;
    pcre2_code* line = pattern_compile(text, options, &error);
    if (line == nullptr) {
        pattern_report(error);
        return -1;
    }
    pattern_discard(out);
    *out = new CompiledPattern{line, nullptr};
    if (options & PCRE2_LITERAL)
        (*out)->block = pattern_compile(text, options, &error);
    else if (pattern_text_block_safe(text))
        (*out)->block = pattern_compile(text, options | PCRE2_MULTILINE, &error);
    return 0;
}

void pattern_discard(CompiledPattern** pattern) {
    if (*pattern == nullptr) return;
    pcre2_code_free((*pattern)->line);
    pcre2_code_free((*pattern)->block);
    delete *pattern;
    *pattern = nullptr;
}

int pattern_is_absent(const CompiledPattern* pattern) {
    return pattern == nullptr;
}

// The first match of code in subject from offset from: 1 with its offsets,
// 0 none, -1 the library gave up.
static int pattern_match(const pcre2_code* code, const char* subject, size_t length, size_t from,
                         uint32_t options, size_t* start, size_t* end) {
    pattern_setup();
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject), length, from, options,
                         pattern_data, pattern_context);
    if (rc == PCRE2_ERROR_NOMATCH) return 0;
    if (rc < 0) return -1;
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(pattern_data);
    *start = ovector[0];
    *end = ovector[1] < ovector[0] ? ovector[0] : ovector[1]; // \K may set the start after the end
    return 1;
}

int pattern_has_capital(const char* text) {
    if (!cs_utf8_active) {
        for (const char* p = text; *p; p++)
            if (*p >= 'A' && *p <= 'Z') return 1;
        return 0;
    }
    pattern_setup();
    int error = 0;
    if (pattern_capital == nullptr)
        pattern_capital =
            pattern_compile("[\\p{Lu}\\p{Lt}]", PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error);
    size_t start = 0, end = 0;
    return pattern_match(pattern_capital, text, std::strlen(text), 0, 0, &start, &end) == 1;
}

// An occurrence of the literal text that lies wholly in the line; the empty
// text matches at the start of a line that is not empty.
static int pattern_find_literal(const char* literal, const char* line, size_t length,
                                size_t* start) {
    size_t n = std::strlen(literal);
    if (length == 0) return 0;
    if (n == 0) {
        *start = 0;
        return 1;
    }
    const void* at = memmem(line, length, literal, n);
    if (at == nullptr) return 0;
    *start = static_cast<size_t>(static_cast<const char*>(at) - line);
    return 1;
}

int pattern_find(const CompiledPattern* pattern, const char* literal, const char* line,
                 size_t length, const char** start, const char** end, int edges, int flags) {
    size_t s = 0;
    size_t e = 0;
    int found;
    if ((flags & SEARCH_NO_REGEX) && pattern == nullptr) {
        found = literal != nullptr && pattern_find_literal(literal, line, length, &s);
        e = s + (found ? std::strlen(literal) : 0);
    } else {
        uint32_t options = ((edges & PATTERN_NOT_AT_LINE_START) ? PCRE2_NOTBOL : 0) |
                           ((edges & PATTERN_NOT_AT_LINE_END) ? PCRE2_NOTEOL : 0);
        found = pattern != nullptr &&
                pattern_match(pattern->line, line, length, 0, options, &s, &e) == 1;
    }
    if (flags & SEARCH_NON_MATCHING) return !found;
    if (found && start != nullptr) *start = line + s;
    if (found && end != nullptr) *end = line + e;
    return found;
}

int pattern_block_capable(const CompiledPattern* pattern) {
    return pattern != nullptr && pattern->block != nullptr;
}

int pattern_block_find(const CompiledPattern* pattern, const char* block, size_t length,
                       size_t from, size_t* start) {
    size_t end = 0;
    return pattern_match(pattern->block, block, length, from, 0, start, &end);
}
