// Parsing one line of a tag index. A ctags line is "name<TAB>file<TAB>
// locator", the locator a line number or a search pattern between two
// delimiters; a GLOBAL listing line is "name [kind] line file source".
// Lines are whole (any length); file names come back raw.
#include "navigation/tag_formats.h"

#include <cstdint>
#include <cstring>

static bool tag_is_blank(char c) {
    return c == ' ' || c == '\t';
}

static bool tag_is_space(char c) {
    return c != '\0' && std::strchr(" \t\r\n\v\f", c) != nullptr;
}

static bool tag_is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal digits at p, saturating at the largest line number.
static LineNo tag_digits(const char* p) {
    LineNo n = 0;
    for (; tag_is_digit(*p); p++) {
        int d = *p - '0';
        n = n > (INT64_MAX - d) / 10 ? INT64_MAX : n * 10 + d;
    }
    return n;
}

static const char* tag_skip(const char* p, bool (*is_space)(char)) {
    while (is_space(*p))
        p++;
    return p;
}

// The pattern after its delimiter: ctags escapes the delimiter and the
// backslash with a backslash, so "\/" and "\\" stand for "/" and "\";
// any other escape is kept whole. A "$" just before the end anchors it.
static void tag_read_pattern(const char* p, TagMatch* match) {
    char delimiter = *p++;
    if (*p == '^') p++;
    std::string text;
    for (; *p != '\0' && *p != delimiter; p++) {
        if (*p == '\\' && p[1] != '\0') {
            if (p[1] != delimiter && p[1] != '\\') text += '\\';
            p++;
        }
        text += *p;
    }
    match->end_anchored = !text.empty() && text.back() == '$';
    if (match->end_anchored) text.pop_back();
    match->line = 0;
    match->pattern = text;
}

// A locator that is neither a positive line number nor a pattern makes
// the line no match.
static bool tag_read_locator(const char* p, TagMatch* match) {
    if (*p == '-' || tag_is_digit(*p)) {
        if (*p == '-') return false;
        match->line = tag_digits(p);
        match->pattern.clear();
        match->end_anchored = false;
        return match->line > 0;
    }
    tag_read_pattern(p, match);
    return true;
}

bool tag_parse_ctags_line(const std::string& line, const char* name, TagMatch* match) {
    const char* p = line.c_str();
    size_t length = std::strlen(name);
    if (*p == '!' || std::strncmp(p, name, length) != 0 || !tag_is_blank(p[length])) return false;
    p = tag_skip(p + length, tag_is_blank);
    const char* file = p;
    while (*p != '\0' && !tag_is_blank(*p))
        p++;
    if (*p == '\0' || p == file) return false;
    match->file.assign(file, static_cast<size_t>(p - file));
    p = tag_skip(p, tag_is_blank);
    return *p != '\0' && tag_read_locator(p, match);
}

// The field at p and the text after it.
static const char* tag_field(const char* p, std::string* field) {
    const char* start = p;
    while (*p != '\0' && !tag_is_space(*p))
        p++;
    field->assign(start, static_cast<size_t>(p - start));
    return p;
}

bool tag_parse_listing_line(const std::string& line, TagMatch* match) {
    std::string field;
    const char* p = tag_field(tag_skip(line.c_str(), tag_is_space), &field);
    if (field.empty()) return false;
    p = tag_skip(p, tag_is_space);
    if (*p != '\0' && !tag_is_digit(*p)) p = tag_skip(tag_field(p, &field), tag_is_space);
    if (!tag_is_digit(*p)) return false;
    LineNo n = tag_digits(p);
    p = tag_skip(tag_field(p, &field), tag_is_space);
    p = tag_field(p, &field);
    if (n <= 0 || field.empty() || !tag_is_space(*p)) return false;
    match->file = field;
    match->line = n;
    match->pattern.clear();
    match->end_anchored = false;
    return true;
}
