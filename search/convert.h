#pragma once
// Line conversion for matching: overstrike and escape sequences removed, a
// final carriage return dropped, with a map from each converted byte back
// to its byte in the raw line.

#include <cstddef>
#include <cstdint>

constexpr int CONV_OVERSTRIKE = 2;
constexpr int CONV_STRIP_CR = 4;
constexpr int CONV_SKIP_ESC = 8;

// Raw length for a NUL-terminated text.
constexpr size_t CONVERT_NUL_TERMINATED = SIZE_MAX;

// Room the converted form of length raw bytes needs, the NUL included.
size_t convert_size(size_t length, int flags);
// An offset in a raw line: 64-bit, since a line may be longer than 2 GiB.
using ConvOffset = int64_t;

// Converts raw into out (convert_size bytes); map (convert_size entries,
// all -1, or null) receives for each converted character the raw offset of its
// first byte, and at the returned length the raw bytes consumed. Never
// reads raw past length. The converted length.
size_t convert_line(char* out, const char* raw, size_t length, ConvOffset* map, int flags);
// The raw offset of converted offset at: its map entry, or that of the
// next character when at falls inside one. A null map stands for text
// that the conversion leaves as it is (convert_is_copy): text is then the
// raw bytes themselves.
ConvOffset convert_map_at(const ConvOffset* map, const char* text, size_t at, size_t length);
// The conversion flags a scan uses under the current settings.
int convert_flags_for_scan();
// Kinds of bytes that make the conversion differ from a plain copy: a
// backspace, an escape sequence, a carriage return that
// ends a line, and in UTF-8 mode a byte of a broken sequence.
constexpr int CONV_SPECIAL_KINDS[] = {CONV_OVERSTRIKE, CONV_SKIP_ESC, CONV_STRIP_CR, 0};
// The offset in bytes[0, length) of the first byte of that kind (0: broken
// UTF-8) that the flags make special; length when there is none.
size_t convert_find_special(const char* bytes, size_t length, int kind, int flags);
// Whether converting bytes[0, length) under flags would only copy them (no
// special byte of any kind): they can be matched where they are, and
// their map is the null one. One pass over the bytes.
int convert_is_copy(const char* bytes, size_t length, int flags);
// How many bytes at the start are printable ASCII (space to tilde): bytes
// that no conversion touches, and no newline among them. A stride at a
// time.
size_t convert_printable_prefix(const char* bytes, size_t length);
