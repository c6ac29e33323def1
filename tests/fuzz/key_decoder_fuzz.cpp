// The key decoder over arbitrary terminal input. The bytes arrive in
// chunks cut where the input says, and the keys must be the same as when
// they arrive together: a sequence is never split by the moment its bytes
// come in. Every plain key is a byte of the input, in order, each byte
// delivered at most once, and nothing is left once the last sequence times
// out.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/key_decoder.h"

static std::vector<int> kdec_fuzz_keys(const std::string& bytes, const std::vector<size_t>& cuts,
                                       int erase, int kill) {
    kdec_init();
    kdec_set_chars(erase, kill);
    std::vector<int> keys;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); i++) {
        size_t to = i < cuts.size() ? cuts[i] : bytes.size();
        kdec_feed(reinterpret_cast<const unsigned char*>(bytes.data()) + from, to - from);
        from = to;
        for (int key = kdec_next(); key != KDEC_EMPTY && key != KDEC_PARTIAL; key = kdec_next())
            keys.push_back(key);
    }
    // What is still partial times out; each timeout turns at least the ESC
    // that began it into a key, so this ends within the input's length.
    for (size_t rounds = 0;; rounds++) {
        FUZZ_CHECK(rounds <= 2 * bytes.size() + 1, "the decoder never empties");
        int key = kdec_next();
        if (key == KDEC_EMPTY) break;
        if (key == KDEC_PARTIAL) {
            kdec_expire();
            continue;
        }
        keys.push_back(key);
    }
    return keys;
}

// The byte b as a plain key under those settings (-1: none), as the
// decoder's users expect it.
static int kdec_fuzz_plain(unsigned char b, int erase, int kill) {
    if (b == 0) return -1;
    if (erase > 0 && b == erase) return 8;
    if (erase == 127 && b == 8) return 127;
    if (kill > 0 && b == kill) return 21;
    return b;
}

// Whether the key may begin at byte b: a plain key at a byte that gives it
// (a carriage return also at the ESC of the keypad's Enter), a special key
// at an ESC.
static bool kdec_fuzz_may_start(unsigned char b, int key, int erase, int kill) {
    if (b == 0x1b && (key >= KDEC_SPECIAL || key == '\r')) return true;
    return key < KDEC_SPECIAL && kdec_fuzz_plain(b, erase, kill) == key;
}

// Each key found in the input after the one before.
static void kdec_fuzz_in_order(const std::string& bytes, const std::vector<int>& keys, int erase,
                               int kill) {
    size_t at = 0;
    for (int key : keys) {
        while (at < bytes.size() &&
               !kdec_fuzz_may_start(static_cast<unsigned char>(bytes[at]), key, erase, kill))
            at++;
        FUZZ_CHECK(at < bytes.size(), "key " + std::to_string(key) + " is not in the input " +
                                          fuzz_quote(bytes) + " in order");
        at++;
    }
}

// A settings byte (the erase and kill characters), a byte that seeds the
// cut points (0: none; else a few bytes apart, as reads from a terminal
// come), then the bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    int settings = in.byte();
    int erase = settings & 1 ? 127 : settings & 2 ? 8 : -1;
    int kill = settings & 4 ? 21 : -1;
    int seed = in.byte();
    std::string bytes = in.rest();
    std::vector<size_t> cuts;
    for (size_t at = 0; seed != 0 && at < bytes.size(); seed = seed * 5 % 251) {
        at += static_cast<size_t>(seed % 5);
        if (at < bytes.size()) cuts.push_back(at);
    }
    std::vector<int> whole = kdec_fuzz_keys(bytes, {}, erase, kill);
    FUZZ_CHECK(whole.size() <= bytes.size(), "more keys than bytes in " + fuzz_quote(bytes));
    kdec_fuzz_in_order(bytes, whole, erase, kill);
    FUZZ_CHECK(kdec_fuzz_keys(bytes, cuts, erase, kill) == whole,
               "the keys depend on how " + fuzz_quote(bytes) + " was cut");
    return 0;
}
