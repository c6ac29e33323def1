// The two tag index formats over arbitrary lines. A match names a file (a
// field of the line, never empty, no blank in it) and a positive line
// number or a pattern; and the match written back as a line of the same
// format, in the plainest form, parses as the same match.
#include <string>

#include "fuzz/fuzz_check.h"
#include "navigation/tag_formats.h"

static std::string tag_fuzz_show(const TagMatch& m) {
    return "{" + fuzz_quote(m.file) + " " + std::to_string(m.line) + " " + fuzz_quote(m.pattern) +
           (m.end_anchored ? " $}" : "}");
}

static bool tag_fuzz_same(const TagMatch& a, const TagMatch& b) {
    return a.file == b.file && a.line == b.line && a.pattern == b.pattern &&
           a.end_anchored == b.end_anchored;
}

static void tag_fuzz_file(const TagMatch& m, const std::string& line) {
    FUZZ_CHECK(!m.file.empty() && m.file.find_first_of(" \t") == std::string::npos &&
                   line.find(m.file) != std::string::npos,
               "the file of " + tag_fuzz_show(m) + " is no field of " + fuzz_quote(line));
}

// The pattern between slashes, with the escapes ctags writes.
static std::string tag_fuzz_locator(const TagMatch& m) {
    if (m.line > 0) return std::to_string(m.line);
    std::string out = "/^";
    for (char c : m.pattern) {
        if (c == '/' || c == '\\') out += '\\';
        out += c;
    }
    return out + (m.end_anchored ? "$/" : "/");
}

static void tag_fuzz_ctags(const std::string& name, const std::string& line) {
    TagMatch m;
    if (!tag_parse_ctags_line(line, name.c_str(), &m)) return;
    tag_fuzz_file(m, line);
    FUZZ_CHECK(m.line > 0 ? m.pattern.empty() : m.line == 0,
               "ctags line " + fuzz_quote(line) + " gives " + tag_fuzz_show(m));
    std::string again = name + "\t" + m.file + "\t" + tag_fuzz_locator(m) + ";\"\tf";
    TagMatch back;
    FUZZ_CHECK(tag_parse_ctags_line(again, name.c_str(), &back) && tag_fuzz_same(m, back),
               fuzz_quote(line) + " gives " + tag_fuzz_show(m) + ", written back as " +
                   fuzz_quote(again) + " " + tag_fuzz_show(back));
}

static void tag_fuzz_listing(const std::string& line) {
    TagMatch m;
    if (!tag_parse_listing_line(line, &m)) return;
    tag_fuzz_file(m, line);
    FUZZ_CHECK(m.line > 0 && m.pattern.empty(),
               "listing line " + fuzz_quote(line) + " gives " + tag_fuzz_show(m));
    std::string again = "name " + std::to_string(m.line) + " " + m.file + " text";
    TagMatch back;
    FUZZ_CHECK(tag_parse_listing_line(again, &back) && tag_fuzz_same(m, back),
               fuzz_quote(line) + " gives " + tag_fuzz_show(m) + ", written back as " +
                   fuzz_quote(again) + " " + tag_fuzz_show(back));
}

// The tag name up to the first NUL, then the line (NULs and all: the
// reader hands whole lines over as they are).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::string name = in.text(in.left(), 0);
    std::string line = in.rest();
    tag_fuzz_ctags(name, line);
    tag_fuzz_listing(line);
    return 0;
}
