#pragma once
// Types that every folder of jorp speaks: positions in the input, line
// numbers, the anchor of a screen row and the display attributes of a cell.

#include <cstdint>

// Byte offset from the start of the current input. 64-bit, so inputs of any
// size work.
using FilePos = int64_t;
constexpr FilePos NO_POS = -1;

// What the byte readers return instead of a byte (bytes are 0..255).
constexpr int END_OF_INPUT = -1;
// What a read returns when Ctrl-C broke it off.
constexpr int READ_INTERRUPTED = -2;

// 1-based line number; 0 means unknown or line numbers off.
using LineNo = int64_t;

// A position and the screen row it is shown on (1-based from the top;
// negative counts from the bottom in a request).
struct ScreenAnchor {
    FilePos pos = NO_POS;
    int row = 0;
};

// Display attributes, one byte per output cell.
using CharAttr = unsigned char;
constexpr CharAttr CA_UNDERLINE = 0x01;
constexpr CharAttr CA_BOLD = 0x02;
constexpr CharAttr CA_BLINK = 0x04;
constexpr CharAttr CA_STANDOUT = 0x08;
constexpr CharAttr CA_ANSI = 0x10;
constexpr CharAttr CA_BINARY = 0x20;
constexpr CharAttr CA_MATCH = 0x40;
