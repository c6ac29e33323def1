// Converting one raw line into the text that patterns are matched against,
// and the map back from converted offsets to raw offsets (bytes within the
// line). Which conversions apply follows -u and -r. In UTF-8 mode a character is one well-formed
// sequence; any other byte stands for itself, so nothing is ever re-encoded.
#include "search/convert.h"

#include <cstring>

#include "settings/option_table.h"
#include "text/byte_stride.h"
#include "text/charset.h"
#include "text/escape_chars.h"

constexpr unsigned char CONV_BACKSPACE = 8;
constexpr unsigned char CONV_ESC = 27;
constexpr unsigned char CONV_CSI_LEAD = 0xC2; // U+009B in UTF-8
constexpr unsigned char CONV_CSI_TRAIL = 0x9B;

// The conversion only drops bytes and copies the others: never longer.
size_t convert_size(size_t length, int) {
    return length + 1;
}

int convert_flags_for_scan() {
    int flags = 0;
    if (opt_underline_special == 0) flags |= CONV_OVERSTRIKE | CONV_STRIP_CR;
    if (opt_underline_special == 1) flags |= CONV_STRIP_CR;
    if (opt_raw_control_chars == 2) flags |= CONV_SKIP_ESC;
    return flags;
}

// Bytes the character at p takes: a whole well-formed UTF-8 sequence that
// fits before end, else one.
static size_t convert_char_length(const unsigned char* p, const unsigned char* end) {
    if (!cs_utf8_active || *p < 0x80) return 1;
    size_t n = static_cast<size_t>(u8_length(*p));
    if (n == 1 || static_cast<size_t>(end - p) < n || !u8_valid(p)) return 1;
    return n;
}

// Whether an escape sequence starts at p: ESC, or U+009B in UTF-8 mode.
static size_t convert_esc_length(const unsigned char* p, const unsigned char* end) {
    if (*p == CONV_ESC) return 1;
    if (cs_utf8_active && *p == CONV_CSI_LEAD && end - p >= 2 && p[1] == CONV_CSI_TRAIL) return 2;
    return 0;
}

// Past the escape sequence whose introducer ends at p: the byte after it,
// the middle characters, and the byte that ends it; never past end.
static const unsigned char* convert_skip_sequence(const unsigned char* p,
                                                  const unsigned char* end) {
    if (p < end) p++;
    while (p < end && esc_is_mid(*p))
        p++;
    if (p < end) p++;
    return p;
}

// Removes the last converted character: one byte, and in UTF-8 mode the
// continuation bytes before it up to its lead.
static size_t convert_drop_last(const char* out, size_t n) {
    n--;
    if (!cs_utf8_active) return n;
    for (;;) {
        unsigned char b = static_cast<unsigned char>(out[n]);
        bool continuation = (b >= 0x80 && b <= 0xBF) || b >= 0xFE;
        if (!continuation || n == 0) return n;
        n--;
    }
}

// The map entry of a character written at n from raw offset at. An entry
// already there is the character it overstrikes, and keeps that one's
// offset. A new entry may sit below entries left by longer characters since
// removed (at offsets that were inside them): those now stand for
// characters after this one and would point back, so they go. high is one
// past the highest entry set; clearing lowers it, so the work stays linear.
static void convert_map_char(ConvOffset* map, size_t n, ConvOffset at, size_t* high) {
    if (map[n] != -1) return;
    for (size_t i = n + 1; i < *high; i++)
        map[i] = -1;
    map[n] = at;
    *high = n + 1;
}

size_t convert_line(char* out, const char* raw, size_t length, ConvOffset* map, int flags) {
    if (length == CONVERT_NUL_TERMINATED) length = std::strlen(raw);
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(raw);
    const unsigned char* end = begin + length;
    const unsigned char* p = begin;
    size_t n = 0;
    size_t high = 0;
    while (p < end) {
        if (*p == CONV_BACKSPACE && (flags & CONV_OVERSTRIKE) && n > 0) {
            n = convert_drop_last(out, n);
            p++;
            continue;
        }
        size_t esc = (flags & CONV_SKIP_ESC) ? convert_esc_length(p, end) : 0;
        if (esc > 0) {
            p = convert_skip_sequence(p + esc, end);
            continue;
        }
        size_t k = convert_char_length(p, end);
        if (map != nullptr) convert_map_char(map, n, p - begin, &high);
        for (size_t i = 0; i < k; i++)
            out[n++] = static_cast<char>(p[i]);
        p += k;
    }
    if ((flags & CONV_STRIP_CR) && n > 0 && out[n - 1] == '\r') n--;
    out[n] = 0;
    if (map != nullptr) map[n] = static_cast<ConvOffset>(length);
    return n;
}

ConvOffset convert_map_at(const ConvOffset* map, const char* text, size_t at, size_t length) {
    if (map == nullptr) {
        // Unchanged text holds only whole characters: a continuation byte
        // lies inside one.
        while (cs_utf8_active && at < length &&
               (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            at++;
        return static_cast<ConvOffset>(at);
    }
    while (at < length && map[at] == -1)
        at++;
    return map[at];
}

// First byte at or after p that is 0x80 or above: eight bytes at a time.
static const unsigned char* convert_first_high(const unsigned char* p, const unsigned char* end) {
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL) break;
        p += 8;
    }
    while (p < end && *p < 0x80)
        p++;
    return p;
}

// In UTF-8 mode: the first byte of a broken sequence, or of U+009B when
// escape sequences are skipped.
static const unsigned char* convert_first_bad_utf8(const unsigned char* p, const unsigned char* end,
                                                   int flags) {
    for (p = convert_first_high(p, end); p < end; p = convert_first_high(p, end)) {
        if ((flags & CONV_SKIP_ESC) && convert_esc_length(p, end) > 0) return p;
        size_t k = convert_char_length(p, end);
        if (k == 1) return p;
        p += k;
    }
    return end;
}

// The first carriage return that ends a line (before a newline or at the
// end of the bytes); one inside a line stays as it is.
static const unsigned char* convert_first_final_cr(const unsigned char* p,
                                                   const unsigned char* end) {
    while (p < end) {
        const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - p));
        if (cr == nullptr) return end;
        p = static_cast<const unsigned char*>(cr);
        if (p + 1 == end || p[1] == '\n') return p;
        p++;
    }
    return end;
}

static const unsigned char* convert_first_byte(const unsigned char* p, const unsigned char* end,
                                               int byte) {
    const void* at = std::memchr(p, byte, static_cast<size_t>(end - p));
    return at == nullptr ? end : static_cast<const unsigned char*>(at);
}

size_t convert_find_special(const char* bytes, size_t length, int kind, int flags) {
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = begin + length;
    const unsigned char* first = end;
    if (kind == 0 && cs_utf8_active) first = convert_first_bad_utf8(begin, end, flags);
    if (kind & flags & CONV_OVERSTRIKE) first = convert_first_byte(begin, end, CONV_BACKSPACE);
    if (kind & flags & CONV_SKIP_ESC) first = convert_first_byte(begin, end, CONV_ESC);
    if (kind & flags & CONV_STRIP_CR) first = convert_first_final_cr(begin, end);
    return static_cast<size_t>(first - begin);
}

// The first byte at or after p that is not printable ASCII (space to
// tilde): all that can be special lie outside.
static const unsigned char* convert_first_unusual(const unsigned char* p,
                                                  const unsigned char* end) {
    return p + printable_ascii_prefix(p, static_cast<size_t>(end - p));
}

// The bytes the character at p takes when the conversion would copy it;
// 0 when it is special under flags.
static size_t convert_copied_length(const unsigned char* p, const unsigned char* end, int flags) {
    if (*p == CONV_BACKSPACE && (flags & CONV_OVERSTRIKE)) return 0;
    if (*p == CONV_ESC && (flags & CONV_SKIP_ESC)) return 0;
    if (*p == '\r' && (flags & CONV_STRIP_CR) && (p + 1 == end || p[1] == '\n')) return 0;
    if (*p < 0x80 || !cs_utf8_active) return 1;
    if ((flags & CONV_SKIP_ESC) && convert_esc_length(p, end) > 0) return 0;
    size_t k = convert_char_length(p, end);
    return k == 1 ? 0 : k;
}

int convert_is_copy(const char* bytes, size_t length, int flags) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    for (p = convert_first_unusual(p, end); p < end; p = convert_first_unusual(p, end)) {
        size_t k = convert_copied_length(p, end, flags);
        if (k == 0) return 0;
        p += k;
    }
    return 1;
}

size_t convert_printable_prefix(const char* bytes, size_t length) {
    return printable_ascii_prefix(reinterpret_cast<const unsigned char*>(bytes), length);
}
