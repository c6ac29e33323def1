// The key decoder, one line per key case: the bytes a terminal sends, and
// the keys jorp reads from them (special keys as S + scan code).
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lets expected special keys be written as S | SCAN_x.
constexpr int S = KDEC_SPECIAL;

// Everything the decoder gives for bytes that arrived together; a sequence
// still partial at the end counts as timed out.
std::vector<int> decode(const std::string& bytes, int erase = 127, int kill = 21) {
    // Each call starts the decoder afresh; by default 127 is the erase character and 21 the kill
    // character.
    kdec_init();
    kdec_set_chars(erase, kill);
    kdec_feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::vector<int> keys;
    // A partial result is recorded, then kdec_expire times it out so that its held bytes come out
    // as plain keys: a lone ESC gives PARTIAL and then 27.
    for (;;) {
        int key = kdec_next();
        if (key == KDEC_EMPTY) return keys;
        if (key == KDEC_PARTIAL) {
            keys.push_back(KDEC_PARTIAL);
            kdec_expire();
            continue;
        }
        keys.push_back(key);
    }
}

// The name labels failures, and bytes may hold a NUL because it is a std::string.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
};

// Unknown CSI and SS3 sequences are swallowed whole, leaving only the text after them. A control
// byte breaks a CSI and releases its bytes unchanged. With erase 127, DEL reads as 8 and 8 reads
// as 127. NUL is dropped, and bytes above 0x7f pass through.
const Case CASES[] = {
    {"up CSI", "\033[A", {S | SCAN_UP}},
    {"up SS3", "\033OA", {S | SCAN_UP}},
    {"down CSI", "\033[B", {S | SCAN_DOWN}},
    {"down SS3", "\033OB", {S | SCAN_DOWN}},
    {"right CSI", "\033[C", {S | SCAN_RIGHT}},
    {"left SS3", "\033OD", {S | SCAN_LEFT}},
    {"home CSI H", "\033[H", {S | SCAN_HOME}},
    {"home SS3 H", "\033OH", {S | SCAN_HOME}},
    {"home 1~", "\033[1~", {S | SCAN_HOME}},
    {"home 7~", "\033[7~", {S | SCAN_HOME}},
    {"end CSI F", "\033[F", {S | SCAN_END}},
    {"end 4~", "\033[4~", {S | SCAN_END}},
    {"end 8~", "\033[8~", {S | SCAN_END}},
    {"page up", "\033[5~", {S | SCAN_PAGE_UP}},
    {"page down", "\033[6~", {S | SCAN_PAGE_DOWN}},
    {"insert", "\033[2~", {S | SCAN_INSERT}},
    {"delete", "\033[3~", {S | SCAN_DELETE}},
    {"ctrl delete", "\033[3;5~", {S | SCAN_CTRL_DELETE}},
    {"F1 SS3", "\033OP", {S | SCAN_F1}},
    {"F1 11~", "\033[11~", {S | SCAN_F1}},
    {"F1 linux console", "\033[[A", {S | SCAN_F1}},
    {"ctrl left", "\033[1;5D", {S | SCAN_CTRL_LEFT}},
    {"ctrl right", "\033[1;5C", {S | SCAN_CTRL_RIGHT}},
    {"ctrl right rxvt", "\033Oc", {S | SCAN_CTRL_RIGHT}},
    {"shift tab", "\033[Z", {S | SCAN_SHIFT_TAB}},
    {"lone ESC", "\033", {KDEC_PARTIAL, 27}},
    {"ESC then a letter", "\033v", {27, 'v'}},
    {"ESC ESC up", "\033\033[A", {27, S | SCAN_UP}},
    {"two keys together", "\033[A\033[B", {S | SCAN_UP, S | SCAN_DOWN}},
    {"key then text", "\033[6~q", {S | SCAN_PAGE_DOWN, 'q'}},
    {"unknown CSI swallowed", "\033[1;2Px", {'x'}},
    {"unknown CSI with intermediate", "\033[2 qy", {'y'}},
    {"unknown SS3 swallowed", "\033OZz", {'z'}},
    {"linux F2 swallowed", "\033[[Bq", {'q'}},
    {"unfinished CSI times out", "\033[1;", {KDEC_PARTIAL, 27, '[', '1', ';'}},
    {"CSI broken by a control byte", "\033[1\r", {27, '[', '1', '\r'}},
    {"erase character DEL", "\x7f", {8}},
    {"backspace with DEL as erase", "\x08", {127}},
    {"kill character", "\x15", {21}},
    {"NUL ignored", std::string("a\0b", 3), {'a', 'b'}},
    {"UTF-8 bytes untouched", "\xc3\xa9\xe0\xa4\x85", {0xc3, 0xa9, 0xe0, 0xa4, 0x85}},
};

TEST(KeyDecoder, Sequences) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.bytes), c.keys);
    }
}

// Across these calls the erase character always reads as 8 and the kill character as 21; with both
// set to -1, no byte is translated.
TEST(KeyDecoder, EraseAndKillFollowTheTerminal) {
    // ^H as the erase character: it is 8, and DEL stays DEL.
    EXPECT_EQ(decode("\x08\x7f", 8, 21), (std::vector<int>{8, 127}));
    // ^X as kill, ^W as erase.
    EXPECT_EQ(decode("\x18\x17\x15", 0x17, 0x18), (std::vector<int>{21, 8, 0x15}));
    // No characters known: bytes as they are.
    EXPECT_EQ(decode("\x08\x7f\x15", -1, -1), (std::vector<int>{8, 127, 21}));
}

// After the first read the two bytes are held and kdec_next reports PARTIAL; the second read
// completes the sequence and is followed by the plain j.
TEST(KeyDecoder, SequenceSplitAcrossReads) {
    kdec_init();
    const unsigned char first[] = {0x1b, '['};
    const unsigned char second[] = {'5', '~', 'j'};
    kdec_feed(first, sizeof first);
    EXPECT_EQ(kdec_next(), KDEC_PARTIAL);
    kdec_feed(second, sizeof second);
    EXPECT_EQ(kdec_next(), S | SCAN_PAGE_UP);
    EXPECT_EQ(kdec_next(), 'j');
    EXPECT_EQ(kdec_next(), KDEC_EMPTY);
}

// Forty digits after CSI make kdec_next report EMPTY, not PARTIAL, so the bytes are not held and
// the next byte decodes normally.
TEST(KeyDecoder, EndlessSequenceIsSwallowedNotHeld) {
    kdec_init();
    std::string bytes = "\033[" + std::string(40, '1');
    kdec_feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EXPECT_EQ(kdec_next(), KDEC_EMPTY);
    const unsigned char next[] = {'x'};
    kdec_feed(next, 1);
    EXPECT_EQ(kdec_next(), 'x');
}

// An over-long sequence gives the same keys however its bytes arrive:
// whole, or cut after its first bytes were already swallowed.
TEST(KeyDecoder, OverLongSequenceIsTheSameInPieces) {
    // The sequence is 46 bytes long. The cuts fall at 20 and 34, inside the digits, and at 43,
    // between ; and 2. Keys are collected until kdec_next gives a negative value, with no
    // kdec_expire between pieces, so a partial state carries into the second piece.
    const std::string bytes = "\033[" + std::string(40, '1') + ";2mq";
    const std::vector<int> keys = {'m', 'q'};
    EXPECT_EQ(decode(bytes), keys);
    for (size_t cut : {size_t{20}, size_t{34}, size_t{43}}) {
        SCOPED_TRACE(cut);
        kdec_init();
        std::vector<int> got;
        for (const std::string& piece : {bytes.substr(0, cut), bytes.substr(cut)}) {
            kdec_feed(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
            for (int key = kdec_next(); key >= 0; key = kdec_next())
                got.push_back(key);
        }
        EXPECT_EQ(got, keys);
    }
}

} // namespace
