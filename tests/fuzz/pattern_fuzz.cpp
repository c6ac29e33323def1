// The pattern compiler and matcher over arbitrary patterns and lines. A
// match lies within its line; literal text matched byte by byte is the
// text itself; and a pattern's block form never skips a line that matches
// alone: walking a block of the lines from candidate to candidate, as the
// block scan does, every line passed over without a candidate in it does
// not match alone.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_charset.h"
#include "fuzz/fuzz_check.h"
#include "search/pattern.h"

namespace {

struct PatternFuzz {
    const CompiledPattern* compiled;
    std::string text;
    int flags;
    std::string where;
};

// Whether the line matches alone, its match checked.
bool pattern_fuzz_line(const PatternFuzz& p, const std::string& line) {
    const char* start = nullptr;
    const char* end = nullptr;
    int found = pattern_find(p.compiled, p.text.c_str(), line.data(), line.size(), &start, &end, 0,
                             p.flags);
    if (!found) return false;
    const char* last = line.data() + line.size();
    FUZZ_CHECK(start >= line.data() && start <= end && end <= last,
               "a match outside " + fuzz_quote(line) + " for " + p.where);
    if (p.compiled == nullptr)
        FUZZ_CHECK(std::string(start, end) == p.text,
                   "literal match " + fuzz_quote(std::string(start, end)) + " for " + p.where);
    return true;
}

void pattern_fuzz_block(const PatternFuzz& p, const std::vector<std::string>& lines) {
    std::string block;
    std::vector<size_t> starts;
    for (const std::string& line : lines) {
        starts.push_back(block.size());
        block += line + "\n";
    }
    size_t line = 0;
    while (line < lines.size()) {
        size_t candidate = 0;
        int found =
            pattern_block_find(p.compiled, block.data(), block.size(), starts[line], &candidate);
        if (found < 0) return;
        // The line the candidate lies in; none: every line left is passed.
        size_t in_line = lines.size();
        if (found) {
            FUZZ_CHECK(candidate >= starts[line] && candidate <= block.size(),
                       "a candidate before its start for " + p.where);
            while (in_line > line && starts[in_line - 1] > candidate)
                in_line--;
            in_line--;
        }
        for (; line < in_line; line++)
            FUZZ_CHECK(!pattern_fuzz_line(p, lines[line]),
                       "the block form skips line " + fuzz_quote(lines[line]) + " for " + p.where);
        line = in_line + 1;
    }
}

} // namespace

// Settings, the pattern up to a NUL, then lines separated by newlines.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    int settings = in.byte();
    const char* charset = fuzz_charset(settings);
    int flags = settings & 4 ? SEARCH_NO_REGEX : 0;
    int fold = (settings >> 3) & 1;
    PatternFuzz p{nullptr, in.text(in.left(), 0), flags, ""};
    p.where = fuzz_quote(p.text) + " in " + charset + (flags ? " literal" : "") +
              (fold ? " ignoring case" : "");
    CompiledPattern* compiled = nullptr;
    if (pattern_build(p.text.c_str(), flags, fold, &compiled) != 0) return 0;
    p.compiled = compiled;
    pattern_has_capital(p.text.c_str());
    std::vector<std::string> lines;
    while (in.left() > 0)
        lines.push_back(in.text(in.left(), '\n'));
    for (const std::string& line : lines)
        pattern_fuzz_line(p, line);
    if (pattern_block_capable(compiled)) pattern_fuzz_block(p, lines);
    pattern_discard(&compiled);
    return 0;
}
