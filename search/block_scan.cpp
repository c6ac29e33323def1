// Scans in blocks. Whole lines are gathered from the block cache into one
// buffer, and the pattern's multi-line form (search/pattern.cpp) or a plain
// byte search for literal text looks for candidates in all of them at
// once: forward the first one; backward every one of a chunk gathered
// before the scan's position, of which the last is taken. A candidate only
// says where to look: its line is tested alone, as every line needing
// conversion (search/convert.cpp) is. Offsets are into the buffer, whose
// first byte is the input position block_at.
#include "search/block_scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/events.h"
#include "display/line_numbers.h"
#include "input/buffer.h"
#include "search/convert.h"
#include "search/search.h"

// Gathered per step; a line longer than the maximum is left to the line
// scan.
constexpr size_t BLOCK_SCAN_CHUNK = 256 * 1024;
// Backward, the first chunk is small, for a match near the start of the
// scan; each next one twice as large, up to a full chunk.
constexpr size_t BLOCK_SCAN_BACK_FIRST = 16 * 1024;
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
// Backward: the starts of the lines of the chunk held that are tested
// alone (candidates, lines needing conversion), in order.
static std::vector<size_t> block_marks;
static size_t block_back_chunk = BLOCK_SCAN_BACK_FIRST;

void block_scan_begin() {
    block_at = NO_POS;
    block_back_chunk = BLOCK_SCAN_BACK_FIRST;
}

int block_scan_usable(int flags, int line_limit) {
    if ((flags & (SEARCH_COLLECT_ALL | SEARCH_NON_MATCHING)) || line_limit >= 0) return 0;
    // A pipe read backward reads nothing new: only forward could it wait.
    if ((flags & SEARCH_FORWARD) && !(in_flags() & IN_SEEKABLE)) return 0;
    if (!pattern_is_set(&search_pattern)) return 0;
    if (pattern_is_absent(search_pattern.compiled)) return !search_pattern.text.empty();
    return pattern_block_capable(search_pattern.compiled);
}

// Fills the buffer with the whole lines from pos on: 0, or 1 when there
// is nothing to gather (the end, an interrupt, a line too long).
static int block_gather(FilePos pos, int conv) {
    block_at = NO_POS;
    block_buffer.clear();
    if (in_seek(pos) != 0) return 1;
    size_t looked = 0; // the bytes before hold no newline
    for (;;) {
        if (abort_pending()) return 1;
        const unsigned char* bytes;
        long count = in_forw_span(&bytes);
        if (count == END_OF_INPUT) break;
        block_buffer.insert(block_buffer.end(), bytes, bytes + count);
        if (block_buffer.size() < BLOCK_SCAN_CHUNK) continue;
        const void* nl = memrchr(block_buffer.data() + looked, '\n', block_buffer.size() - looked);
        looked = block_buffer.size();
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
    return ln_count_newlines(reinterpret_cast<const unsigned char*>(block_buffer.data()) + from,
                             to - from);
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

// ---- backward ----

// Appends the bytes [from, to) of the input to the buffer. 1 when they
// cannot all be had (a pipe's bytes gone, an interrupt).
static int block_read_range(FilePos from, FilePos to) {
    if (in_seek(from) != 0) return 1;
    while (from < to) {
        if (abort_pending()) return 1;
        const unsigned char* bytes;
        long count = in_forw_span(&bytes);
        if (count == END_OF_INPUT) return 1;
        count = static_cast<long>(std::min<FilePos>(count, to - from));
        block_buffer.insert(block_buffer.end(), bytes, bytes + count);
        from += count;
    }
    return 0;
}

// Every line start in the held chunk at which a line holds a candidate
// (kind -1) or a byte of a special kind, added to the marks. 1 when the
// pattern gave up.
static int block_mark_kind(int kind) {
    const char* data = block_buffer.data();
    for (size_t from = 0; from < block_length;) {
        size_t at = 0;
        if (kind < 0) {
            int found = block_find(from, block_length, &at);
            if (found < 0) return 1;
            if (found == 0) break;
        } else {
            at = from + convert_find_special(data + from, block_length - from, kind, block_conv);
            if (at >= block_length) break;
        }
        block_marks.push_back(block_line_start(0, at));
        const void* nl = std::memchr(data + at, '\n', block_length - at);
        from = nl == nullptr ? block_length
                             : static_cast<size_t>(static_cast<const char*>(nl) - data) + 1;
    }
    return 0;
}

static int block_mark_lines() {
    block_marks.clear();
    for (int kind : CONV_SPECIAL_KINDS)
        block_mark_kind(kind);
    if (block_mark_kind(-1) != 0) return 1;
    std::sort(block_marks.begin(), block_marks.end());
    block_marks.erase(std::unique(block_marks.begin(), block_marks.end()), block_marks.end());
    return 0;
}

// Fills the buffer with whole lines that end at end (a line start, or the
// end of the input) and marks the lines to test alone. 0; 1 when there is
// nothing to gather (the start, an interrupt, a line too long, bytes
// gone); 2 when the pattern gave up.
static int block_gather_back(FilePos end, int conv) {
    block_at = NO_POS;
    for (size_t size = block_back_chunk;; size *= 2) {
        if (size > BLOCK_SCAN_LINE_MAX || end <= 0) return 1;
        FilePos start = std::max<FilePos>(0, end - static_cast<FilePos>(size));
        // From the byte before start: whether a line starts at start.
        FilePos from = start > 0 ? start - 1 : 0;
        block_buffer.clear();
        if (block_read_range(from, end) != 0) return 1;
        size_t first = 0;
        if (start > 0) {
            const void* nl = std::memchr(block_buffer.data(), '\n', block_buffer.size());
            if (nl == nullptr) continue;
            first = static_cast<size_t>(static_cast<const char*>(nl) - block_buffer.data()) + 1;
            if (first == block_buffer.size()) continue; // the line before end is longer
        }
        block_buffer.erase(block_buffer.begin(), block_buffer.begin() + static_cast<long>(first));
        block_at = from + static_cast<FilePos>(first);
        block_length = block_buffer.size();
        block_conv = conv;
        block_back_chunk = std::min(size * 2, BLOCK_SCAN_CHUNK);
        return block_mark_lines() != 0 ? 2 : 0;
    }
}

BlockStep block_scan_skip_back(FilePos* pos, FilePos end, int conv, LineNo* lines) {
    *lines = 0;
    bool held = block_at != NO_POS && conv == block_conv && *pos > block_at &&
                *pos <= block_at + static_cast<FilePos>(block_length);
    if (!held) {
        int gathered = block_gather_back(*pos, conv);
        if (gathered != 0) return gathered == 2 ? BLOCK_OFF : BLOCK_TEST;
    }
    size_t to = static_cast<size_t>(*pos - block_at);
    // Lines that end after end are tested; the one holding end is the last.
    size_t lo = end == NO_POS || end <= block_at
                    ? 0
                    : block_line_start(0, static_cast<size_t>(std::min(end, *pos) - block_at));
    auto mark = std::lower_bound(block_marks.begin(), block_marks.end(), to);
    size_t upto = lo;
    if (mark != block_marks.begin() && *(mark - 1) >= lo) {
        // Up to the end of the marked line: the line scan reads it next.
        size_t line = *(mark - 1);
        const void* nl = std::memchr(block_buffer.data() + line, '\n', to - line);
        upto = nl == nullptr
                   ? to
                   : static_cast<size_t>(static_cast<const char*>(nl) - block_buffer.data()) + 1;
    }
    // Lines read backward: one per line start in [upto, to), the last line
    // of the input counted whether a newline ends it or not.
    *lines = upto < to ? 1 + block_count_lines(upto, to - 1) : 0;
    *pos = block_at + static_cast<FilePos>(upto);
    return upto > lo ? BLOCK_TEST : BLOCK_SKIPPED;
}
