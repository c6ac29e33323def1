// Line conversion: overstrike, carriage returns, escape sequences and case,
// with the map back to raw offsets; and the bytes that make a line need it.
#include "search/convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/modules.h"
#include "text/charset.h"

namespace {

// The converted line and its offset map: map[i] is the raw offset that output offset i came from,
// and map[length] is the raw offset just past the converted text. An entry stays -1 where the
// output offset lies inside a character, as the second byte of an overstruck two-byte character
// does.
struct Converted {
    std::string text;
    std::vector<ConvOffset> map; // entries 0..length
};

// Fills the map with -1 before convert_line, so any entry the conversion leaves unwritten reads
// -1. It then keeps n + 1 entries, the last one mapping the end. For "ab\r" with CR the text is
// "ab" (n = 2) and the map is {0, 1, 3}: the end entry steps past the dropped CR.
Converted convert(const std::string& raw, int flags) {
    std::vector<char> out(convert_size(raw.size(), flags));
    std::vector<ConvOffset> map(out.size(), -1);
    size_t n = convert_line(out.data(), raw.data(), raw.size(), map.data(), flags);
    return {std::string(out.data(), n),
            std::vector<ConvOffset>(map.begin(), map.begin() + static_cast<long>(n) + 1)};
}

const int OV = CONV_OVERSTRIKE;
const int CR = CONV_STRIP_CR;
const int ESC = CONV_SKIP_ESC;

} // namespace

TEST(Convert, LinesAndTheirMaps) {
    struct Case {
        const char* name;
        bool utf8;
        int flags;
        std::string raw;
        std::string text;
        std::vector<ConvOffset> map;
    };
    // In "bold word" each x\bx triple turns into one x, so output offset i maps to raw offset 3i:
    // {0, 3, 6, 9, 12}. In "colour sequence" the five-byte ESC [31m makes b map to 6, and the
    // trailing three-byte sequence leaves the end at 10.
    const Case cases[] = {
        {"plain", false, OV | CR | ESC, "ab", "ab", {0, 1, 2}},
        {"bold b", false, OV, "b\bb", "b", {0, 3}},
        {"bold word", false, OV, "n\bna\bam\bme\be", "name", {0, 3, 6, 9, 12}},
        {"underline before", false, OV, "_\bx", "x", {0, 3}},
        {"backspace first stays", false, OV, "\bx", "\bx", {0, 1, 2}},
        {"backspace kept without -u 0", false, CR, "b\bb", "b\bb", {0, 1, 2, 3}},
        {"final CR dropped", false, CR, "ab\r", "ab", {0, 1, 3}},
        {"inner CR stays", false, CR, "a\rb", "a\rb", {0, 1, 2, 3}},
        {"colour sequence", false, ESC, "a\x1b[31mb\x1b[m", "ab", {0, 6, 10}},
        {"sequence cut by the line end", false, ESC, "a\x1b[3", "a", {0, 4}},
        {"ESC last", false, ESC, "a\x1b", "a", {0, 2}},
        {"ESC kept without -r 2", false, OV, "a\x1b", "a\x1b", {0, 1, 2}},
        {"case kept", false, OV | CR | ESC, "AbC", "AbC", {0, 1, 2, 3}},
        {"UTF-8 character overstruck", true, OV, "\xc3\xa9\b\xc3\xa9", "\xc3\xa9", {0, -1, 5}},
        {"UTF-8 character erased", true, OV, "\xc3\xa9\bx", "x", {0, 4}},
        // q takes the place of a byte inside the erased character: what
        // follows maps after it, not back to the erased "a".
        {"map stays in order past an erased character",
         true,
         OV,
         "\xe4\xb8\xad"
         "a\b\bpqr",
         "pqr",
         {0, 7, 8, 9}},
        {"Latin-1 byte is one character", false, OV, "\xe9\xa9\bx", "\xe9x", {0, 1, 4}},
        {"broken UTF-8 kept as bytes", true, OV, "\xe9z", "\xe9z", {0, 1, 2}},
        {"U+009B starts a sequence",
         true,
         ESC,
         "a\xc2\x9b"
         "1mb",
         "ab",
         {0, 5, 6}},
    };
    // Each case starts from reset modules, so a UTF-8 selection made for an earlier case does not
    // carry over into a single-byte one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_modules();
        if (c.utf8) cs_select_named("utf-8", 1);
        Converted got = convert(c.raw, c.flags);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.map, c.map);
    }
}

TEST(Convert, MapOfAnOffsetInsideACharacterIsTheNextCharacters) {
    // Offset 1 has no entry of its own (-1, inside a character), so the lookup moves on to the
    // next entry that is set, 7. Offsets 0 and 4 give their own entries.
    ConvOffset map[] = {0, -1, -1, 7, 9};
    EXPECT_EQ(convert_map_at(map, nullptr, 0, 4), 0);
    EXPECT_EQ(convert_map_at(map, nullptr, 1, 4), 7);
    EXPECT_EQ(convert_map_at(map, nullptr, 4, 4), 9);
}

TEST(Convert, BytesThatNeedConverting) {
    struct Case {
        const char* name;
        bool utf8;
        int kind;
        int flags;
        std::string bytes;
        size_t first;
    };
    // The result is the offset of the first byte that needs converting, or the length when none
    // does. In "CR before a newline" the CR at 1 is followed by b and stays, so the answer is the
    // CR at 3. In "broken UTF-8" the valid two-byte character and " ok " pass, and the lone byte
    // at 6 comes first.
    const Case cases[] = {
        {"backspace", false, OV, OV, "ab\bc\b", 2},
        {"backspace not special without -u 0", false, OV, CR, "ab\bc", 4},
        {"escape", false, ESC, ESC, "abc\x1b[m", 3},
        {"CR before a newline", false, CR, CR, "a\rb\r\nc", 3},
        {"CR at the end", false, CR, CR, "ab\r", 2},
        {"broken UTF-8", true, 0, 0, "\xc3\xa9 ok \xe9!", 6},
        {"UTF-8 cut by the end", true, 0, 0, "ab\xc3", 2},
        {"U+009B with -r 2", true, 0, ESC, "ab\xc2\x9b", 2},
        {"no UTF-8 checks in single-byte mode", false, 0, 0, "\xe9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_modules();
        if (c.utf8) cs_select_named("utf-8", 1);
        EXPECT_EQ(convert_find_special(c.bytes.data(), c.bytes.size(), c.kind, c.flags), c.first);
    }
}
