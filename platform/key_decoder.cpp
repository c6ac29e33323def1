// The key decoder: raw terminal bytes in, PC keys out. Known sequences come
// from one table; unknown CSI and SS3 sequences are recognised by their
// syntax and swallowed. Each matcher answers match, not mine or partial;
// the caller (core/keyboard.cpp) owns the clock that turns a partial
// sequence into plain keys after about 50 ms.
#include "platform/key_decoder.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

enum KdecAnswer { KDEC_NOT_MINE, KDEC_WANTS_MORE, KDEC_MATCH };

struct KdecSequence {
    const char* bytes;
    int key;
};

// Swallowed sequences produce this "key", which is never delivered.
constexpr int KDEC_SWALLOW = -3;
// A CSI longer than this is no key of any terminal; it is swallowed rather
// than held for ever: this much of it, then its further parameters as they
// come (KDEC_SWALLOW_LONG), so that how the terminal's bytes were cut
// changes nothing. The byte that ends it is read as a key.
constexpr size_t KDEC_MAX_SEQUENCE = 32;
constexpr int KDEC_SWALLOW_LONG = -4;
constexpr unsigned char KDEC_ESC = 0x1b;

constexpr int S = KDEC_SPECIAL;
const KdecSequence KDEC_TABLE[] = {
    {"\033[A", S | SCAN_UP},
    {"\033OA", S | SCAN_UP},
    {"\033[B", S | SCAN_DOWN},
    {"\033OB", S | SCAN_DOWN},
    {"\033[C", S | SCAN_RIGHT},
    {"\033OC", S | SCAN_RIGHT},
    {"\033[D", S | SCAN_LEFT},
    {"\033OD", S | SCAN_LEFT},
    {"\033[H", S | SCAN_HOME},
    {"\033OH", S | SCAN_HOME},
    {"\033[1~", S | SCAN_HOME},
    {"\033[7~", S | SCAN_HOME},
    {"\033[F", S | SCAN_END},
    {"\033OF", S | SCAN_END},
    {"\033[4~", S | SCAN_END},
    {"\033[8~", S | SCAN_END},
    {"\033[5~", S | SCAN_PAGE_UP},
    {"\033[6~", S | SCAN_PAGE_DOWN},
    {"\033[2~", S | SCAN_INSERT},
    {"\033[3~", S | SCAN_DELETE},
    {"\033[1;5D", S | SCAN_CTRL_LEFT},
    {"\033[5D", S | SCAN_CTRL_LEFT},
    {"\033Od", S | SCAN_CTRL_LEFT},
    {"\033O5D", S | SCAN_CTRL_LEFT},
    {"\033[1;5C", S | SCAN_CTRL_RIGHT},
    {"\033[5C", S | SCAN_CTRL_RIGHT},
    {"\033Oc", S | SCAN_CTRL_RIGHT},
    {"\033O5C", S | SCAN_CTRL_RIGHT},
    {"\033[3;5~", S | SCAN_CTRL_DELETE},
    {"\033[3^", S | SCAN_CTRL_DELETE},
    {"\033OP", S | SCAN_F1},
    {"\033[11~", S | SCAN_F1},
    {"\033[[A", S | SCAN_F1},
    {"\033[Z", S | SCAN_SHIFT_TAB},
    {"\033OM", '\r'},
};

} // namespace

static std::string kdec_bytes;
// Bytes at the front of kdec_bytes that timed out and go out as plain keys.
static size_t kdec_plain = 0;
static int kdec_erase = -1;
static int kdec_kill = -1;
// The front of kdec_bytes continues an over-long CSI already swallowed.
static bool kdec_long_csi = false;

void kdec_init() {
    kdec_bytes.clear();
    kdec_plain = 0;
    kdec_long_csi = false;
    kdec_erase = kdec_kill = -1;
}

void kdec_set_chars(int erase, int kill) {
    kdec_erase = erase;
    kdec_kill = kill;
}

void kdec_feed(const unsigned char* bytes, size_t count) {
    kdec_bytes.append(reinterpret_cast<const char*>(bytes), count);
}

void kdec_expire() {
    kdec_plain = kdec_bytes.size();
}

void kdec_discard() {
    kdec_bytes.clear();
    kdec_plain = 0;
    kdec_long_csi = false;
}

static KdecAnswer kdec_match_table(const std::string& s, int* key, size_t* length) {
    KdecAnswer answer = KDEC_NOT_MINE;
    for (const KdecSequence& entry : KDEC_TABLE) {
        size_t n = std::strlen(entry.bytes);
        if (s.size() >= n && s.compare(0, n, entry.bytes) == 0) {
            *key = entry.key;
            *length = n;
            return KDEC_MATCH;
        }
        if (s.size() < n && std::string_view(entry.bytes, s.size()) == s) answer = KDEC_WANTS_MORE;
    }
    return answer;
}

// ESC [ parameters (0x30-0x3F), intermediates (0x20-0x2F), one final byte
// (0x40-0x7E). "ESC [ [" belongs to the Linux console's function keys.
static KdecAnswer kdec_match_csi(const std::string& s, int* key, size_t* length) {
    if (s.size() < 2) return KDEC_WANTS_MORE;
    if (s[1] != '[') return KDEC_NOT_MINE;
    for (size_t i = 2; i < s.size() && i <= KDEC_MAX_SEQUENCE; i++) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (i == 2 && c == '[') return KDEC_NOT_MINE;
        if (c >= 0x20 && c <= 0x3f) continue;
        if (c < 0x40 || c > 0x7e) return KDEC_NOT_MINE;
        *key = KDEC_SWALLOW;
        *length = i + 1;
        return KDEC_MATCH;
    }
    if (s.size() > KDEC_MAX_SEQUENCE) {
        *key = KDEC_SWALLOW_LONG;
        *length = KDEC_MAX_SEQUENCE + 1;
        return KDEC_MATCH;
    }
    return KDEC_WANTS_MORE;
}

// ESC O, an optional modifier digit, one final byte.
static KdecAnswer kdec_match_ss3(const std::string& s, int* key, size_t* length) {
    if (s.size() < 2) return KDEC_WANTS_MORE;
    if (s[1] != 'O') return KDEC_NOT_MINE;
    size_t i = 2;
    if (i < s.size() && s[i] >= '0' && s[i] <= '9') i++;
    if (i >= s.size()) return KDEC_WANTS_MORE;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x40 || c > 0x7e) return KDEC_NOT_MINE;
    *key = KDEC_SWALLOW;
    *length = i + 1;
    return KDEC_MATCH;
}

// ESC [ [ and one letter: the Linux console's F1-F5.
static KdecAnswer kdec_match_linux_fkey(const std::string& s, int* key, size_t* length) {
    size_t n = s.size() < 3 ? s.size() : 3;
    if (s.compare(0, n, "\033[[", n) != 0) return KDEC_NOT_MINE;
    if (s.size() < 4) return KDEC_WANTS_MORE;
    *key = KDEC_SWALLOW;
    *length = 4;
    return KDEC_MATCH;
}

using KdecMatcher = KdecAnswer (*)(const std::string&, int*, size_t*);
const KdecMatcher KDEC_MATCHERS[] = {kdec_match_table, kdec_match_csi, kdec_match_ss3,
                                     kdec_match_linux_fkey};

// A sequence at the front of kdec_bytes, which starts with ESC: the first
// matcher that matches decides; any partial answer makes the whole wait.
static KdecAnswer kdec_match(int* key, size_t* length) {
    bool wants_more = false;
    for (KdecMatcher matcher : KDEC_MATCHERS) {
        KdecAnswer answer = matcher(kdec_bytes, key, length);
        if (answer == KDEC_MATCH) return answer;
        if (answer == KDEC_WANTS_MORE) wants_more = true;
    }
    return wants_more ? KDEC_WANTS_MORE : KDEC_NOT_MINE;
}

// A byte that is not part of a sequence, as jorp's line editor expects it;
// -1 for a byte that is no key at all.
static int kdec_plain_key(unsigned char c) {
    if (c == 0) return -1;
    if (kdec_erase > 0 && c == kdec_erase) return 8;
    if (kdec_erase == 127 && c == 8) return 127;
    if (kdec_kill > 0 && c == kdec_kill) return 21;
    return c;
}

static int kdec_take_plain() {
    unsigned char c = static_cast<unsigned char>(kdec_bytes[0]);
    kdec_bytes.erase(0, 1);
    if (kdec_plain > 0) kdec_plain--;
    return kdec_plain_key(c);
}

// Swallows the next byte of an over-long CSI when it is a parameter or an
// intermediate; false (the CSI ended) at any other byte.
static bool kdec_swallow_long() {
    unsigned char c = static_cast<unsigned char>(kdec_bytes[0]);
    kdec_long_csi = c >= 0x20 && c <= 0x3f;
    if (kdec_long_csi) kdec_bytes.erase(0, 1);
    return kdec_long_csi;
}

int kdec_next() {
    while (!kdec_bytes.empty()) {
        if (kdec_plain == 0 && kdec_long_csi && kdec_swallow_long()) continue;
        if (kdec_plain > 0 || static_cast<unsigned char>(kdec_bytes[0]) != KDEC_ESC) {
            int key = kdec_take_plain();
            if (key >= 0) return key;
            continue;
        }
        int key = 0;
        size_t length = 0;
        switch (kdec_match(&key, &length)) {
        case KDEC_WANTS_MORE:
            return KDEC_PARTIAL;
        case KDEC_NOT_MINE:
            return kdec_take_plain();
        case KDEC_MATCH:
            kdec_bytes.erase(0, length);
            kdec_long_csi = key == KDEC_SWALLOW_LONG;
            if (key >= 0) return key;
            break;
        }
    }
    return KDEC_EMPTY;
}
