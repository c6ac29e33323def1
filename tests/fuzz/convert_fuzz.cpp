// Line conversion for search over arbitrary lines, under every flag and
// character set: the result fits its room; the map goes forward through
// the raw line and ends at its length; skipped escape sequences leave no
// ESC; and a line in which convert_find_special finds nothing of any kind
// (which convert_is_copy must say in one pass) converts to itself, as the
// block scan assumes, with the map that the null map stands for.
#include <string>
#include <vector>

#include "fuzz/fuzz_charset.h"
#include "fuzz/fuzz_check.h"
#include "search/convert.h"

static bool convert_fuzz_plain(const std::string& raw, int flags) {
    if (convert_find_special(raw.data(), raw.size(), 0, flags) != raw.size()) return false;
    for (const int* kind = CONV_SPECIAL_KINDS; *kind != 0; kind++)
        if (convert_find_special(raw.data(), raw.size(), *kind, flags) != raw.size()) return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    int settings = in.byte();
    const char* charset = fuzz_charset(settings);
    int flags = (settings >> 2) & (CONV_OVERSTRIKE | CONV_STRIP_CR | CONV_SKIP_ESC);
    std::string raw = in.rest();
    std::string where = fuzz_quote(raw) + " in " + charset + " with flags " + std::to_string(flags);

    size_t room = convert_size(raw.size(), flags);
    std::vector<char> out(room + 1, '\x55');
    std::vector<ConvOffset> map(room, -1);
    size_t n = convert_line(out.data(), raw.data(), raw.size(), map.data(), flags);
    FUZZ_CHECK(n < room && out[n] == 0 && out[room] == '\x55', "the result overran " + where);
    FUZZ_CHECK(map[n] == static_cast<ConvOffset>(raw.size()),
               "the map does not end at the length: " + where);
    ConvOffset last = 0;
    for (size_t at = 0; at <= n; at++) {
        ConvOffset raw_at = convert_map_at(map.data(), out.data(), at, n);
        FUZZ_CHECK(raw_at >= last && raw_at <= static_cast<ConvOffset>(raw.size()),
                   "the map goes back at " + std::to_string(at) + ": " + where);
        last = raw_at;
    }
    std::string text(out.data(), n);
    if (flags & CONV_SKIP_ESC)
        FUZZ_CHECK(text.find('\033') == std::string::npos, "an ESC is left in " + where);
    bool plain = convert_fuzz_plain(raw, flags);
    FUZZ_CHECK(plain == (convert_is_copy(raw.data(), raw.size(), flags) != 0),
               "the one-pass check disagrees with the kinds: " + where);
    if (!plain) return 0;
    FUZZ_CHECK(text == raw, "a plain line changed: " + where);
    for (size_t at = 0; at <= n; at++)
        FUZZ_CHECK(convert_map_at(nullptr, raw.data(), at, n) ==
                       convert_map_at(map.data(), out.data(), at, n),
                   "the null map differs at " + std::to_string(at) + ": " + where);
    return 0;
}
