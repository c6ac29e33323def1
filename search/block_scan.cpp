// Forward scans in blocks. Whole lines are gathered from the block cache
// into one buffer, and the pattern's multi-line form (search/pattern.cpp)
// or a plain byte search for literal text looks for the first candidate in
// all of them at once. A candidate only says where to look: its line is
// tested alone, as every line needing conversion (search/convert.cpp) is. Offsets are into the
// buffer, whose first byte is the input position block_at.
#include "search/block_scan.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/events.h"
#include "input/buffer.h"
#include "search/convert.h"
#include "search/search.h"

// Gathered per step; a line longer than the maximum is left to the line
// scan.
constexpr size_t BLOCK_SCAN_CHUNK = 256 * 1024;
constexpr size_t BLOCK_SCAN_LINE_MAX = 4 * 1024 * 1024;
constexpr size_t BLOCK_SCAN_UNKNOWN = SIZE_MAX;
constexpr int BLOCK_SCAN_KINDS = sizeof CONV_SPECIAL_KINDS / sizeof CONV_SPECIAL_KINDS[0];

static std::vector<char> block_buffer;
static FilePos block_at = NO_POS;
static size_t block_length = 0; // whole lines held
static int block_conv = 0;
// Per kind of special byte, the next one at or after the last place asked
// about; each kind is searched once per block, whatever the calls.
static size_t block_next_special[BLOCK_SCAN_KINDS];

void block_scan_begin() {
    block_at = NO_POS;
}

int block_scan_usable(int flags, int line_limit) {
    if (!(flags & SEARCH_FORWARD) || (flags & (SEARCH_COLLECT_ALL | SEARCH_NON_MATCHING)) ||
        line_limit >= 0)
        return 0;
    if (!(in_flags() & IN_SEEKABLE) || !pattern_is_set(&search_pattern)) return 0;
    if (pattern_is_absent(search_pattern.compiled)) return !search_pattern.text.empty();
    return pattern_block_capable(search_pattern.compiled);
}

// Fills the buffer with the whole lines from pos on: 0, or 1 when there
// is nothing to gather (the end, an interrupt, a line too long).
static int block_gather(FilePos pos, int conv) {
    block_at = NO_POS;
    block_buffer.clear();
    if (in_seek(pos) != 0) return 1;
    for (;;) {
        if (abort_pending()) return 1;
        const unsigned char* bytes;
        long count = in_forw_span(&bytes);
        if (count == END_OF_INPUT) break;
        block_buffer.insert(block_buffer.end(), bytes, bytes + count);
        if (block_buffer.size() < BLOCK_SCAN_CHUNK) continue;
        const void* nl = memrchr(block_buffer.data(), '\n', block_buffer.size());
        if (nl != nullptr) {
            block_length =
                static_cast<size_t>(static_cast<const char*>(nl) - block_buffer.data()) + 1;
            block_at = pos;
            block_conv = conv;
            for (size_t& next : block_next_special)
                next = BLOCK_SCAN_UNKNOWN;
            return 0;
        }
        if (block_buffer.size() >= BLOCK_SCAN_LINE_MAX) return 1;
    }
    if (block_buffer.empty()) return 1;
    block_length = block_buffer.size(); // the last line, cut by the end
    block_at = pos;
    block_conv = conv;
    for (size_t& next : block_next_special)
        next = BLOCK_SCAN_UNKNOWN;
    return 0;
}

// Start of the line that holds offset at (not before from).
static size_t block_line_start(size_t from, size_t at) {
    const void* nl = memrchr(block_buffer.data() + from, '\n', at - from);
    return nl == nullptr
               ? from
               : static_cast<size_t>(static_cast<const char*>(nl) - block_buffer.data()) + 1;
}

// Start of the first line at or after from that needs converting; stop
// when there is none before it.
static size_t block_first_special_line(size_t from, size_t stop) {
    size_t first = stop;
    for (int i = 0; i < BLOCK_SCAN_KINDS; i++) {
        size_t& next = block_next_special[i];
        if (next == BLOCK_SCAN_UNKNOWN || next < from)
            next = from + convert_find_special(block_buffer.data() + from, block_length - from,
                                               CONV_SPECIAL_KINDS[i], block_conv);
        if (next < first) first = next;
    }
    return first < stop ? block_line_start(from, first) : stop;
}

// Newlines in [from, to).
static LineNo block_count_lines(size_t from, size_t to) {
    const char* p = block_buffer.data() + from;
    const char* end = block_buffer.data() + to;
    LineNo n = 0;
#if defined(__SSE2__)
    const __m128i nl = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        n += __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl))));
    }
#endif
    for (; p < end; p++)
        n += *p == '\n';
    return n;
}

// The first candidate in [from, stop): 1 found, 0 none, -1 the pattern
// gave up.
static int block_find(size_t from, size_t stop, size_t* at) {
    if (pattern_is_absent(search_pattern.compiled)) {
        const std::string& text = search_pattern.text;
        const void* hit = memmem(block_buffer.data() + from, stop - from, text.data(), text.size());
        if (hit == nullptr) return 0;
        *at = static_cast<size_t>(static_cast<const char*>(hit) - block_buffer.data());
        return 1;
    }
    int found = pattern_block_find(search_pattern.compiled, block_buffer.data(), stop, from, at);
    if (found == 1 && *at >= stop) return 0; // an empty match after the last line
    return found;
}

// Past the lines that start before end: where the region to test stops.
static size_t block_stop(FilePos end) {
    if (end == NO_POS || end >= block_at + static_cast<FilePos>(block_length)) return block_length;
    size_t e = static_cast<size_t>(end - block_at);
    const void* nl = std::memchr(block_buffer.data() + e - 1, '\n', block_length - (e - 1));
    return nl == nullptr
               ? block_length
               : static_cast<size_t>(static_cast<const char*>(nl) - block_buffer.data()) + 1;
}

BlockStep block_scan_skip(FilePos* pos, FilePos end, int conv, LineNo* lines) {
    *lines = 0;
    bool held = block_at != NO_POS && conv == block_conv && *pos >= block_at &&
                *pos < block_at + static_cast<FilePos>(block_length);
    if (!held && block_gather(*pos, conv) != 0) return BLOCK_TEST;
    size_t from = static_cast<size_t>(*pos - block_at);
    size_t stop = block_stop(end);
    size_t special = block_first_special_line(from, stop);
    size_t at = 0;
    int found = block_find(from, special, &at);
    if (found < 0) return BLOCK_OFF;
    size_t upto = found ? block_line_start(from, at) : special;
    *lines = block_count_lines(from, upto);
    *pos = block_at + static_cast<FilePos>(upto);
    return found || special < stop ? BLOCK_TEST : BLOCK_SKIPPED;
}
