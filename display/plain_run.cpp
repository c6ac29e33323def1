// Plain runs. The class of each byte comes from the line assembly's own
// rules (its width, whether it is a control or unprintable character), so
// that a byte is called plain only where the assembly would put it in one
// column and change nothing else. The scan looks at 64 bytes at a time
// while they are all printable ASCII, and asks the table otherwise.
#include "display/plain_run.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/events.h"
#include "display/line_assembly.h"
#include "input/buffer.h"
#include "settings/option_table.h"
#include "text/byte_stride.h"
#include "text/charset.h"

static std::array<bool, 256> pr_plain{};
// Every byte from space to tilde is plain: the vector test may be used.
static bool pr_ascii_plain = false;
// The run known: the bytes in [pr_from, pr_to) are plain.
static FilePos pr_from = 0;
static FilePos pr_to = 0;
static uint64_t pr_scanned = 0;
// A line noted by pr_note_printable_line: [pr_line_from, pr_line_to) are
// plain, and a line starts at pr_line_from. NO_POS when none is.
static FilePos pr_line_from = NO_POS;
static FilePos pr_line_to = NO_POS;

static bool pr_byte_is_plain(int b) {
    if (b == '\b' || b == '\t' || b == '\r' || b == '\n' || b == 27) return false;
    if (cs_utf8_active && b >= 0x80) return false;
    if (cs_is_control(b)) return false;
    if (cs_utf8_active && cs_is_unprintable(b)) return false;
    return la_char_width(b, 0) == 1;
}

void pr_classify() {
    for (int b = 0; b < 256; b++)
        pr_plain[static_cast<size_t>(b)] = pr_byte_is_plain(b);
    pr_ascii_plain = true;
    for (int b = ' '; b <= '~'; b++)
        pr_ascii_plain = pr_ascii_plain && pr_plain[static_cast<size_t>(b)];
    pr_from = pr_to = 0;
    pr_line_from = pr_line_to = NO_POS;
}

// Whether the BYTE_STRIDE bytes at p are all printable ASCII.
static bool pr_stride_printable(const unsigned char* p) {
    return byte_stride_within(p, 0x20, 0x7e);
}

size_t pr_first_unplain(const unsigned char* bytes, size_t n) {
    size_t i = pr_ascii_plain ? printable_ascii_prefix(bytes, n) : 0;
    for (; i < n; i++)
        if (!pr_plain[bytes[i]]) return i;
    return n;
}

size_t pr_plain_tail(const unsigned char* bytes, size_t n) {
    size_t i = n; // bytes[i, n) are plain
    if (pr_ascii_plain)
        while (i >= BYTE_STRIDE && pr_stride_printable(bytes + i - BYTE_STRIDE))
            i -= BYTE_STRIDE;
    while (i > 0 && pr_plain[bytes[i - 1]])
        i--;
    return n - i;
}

// The scan itself: from `from` onward, a block at a time.
static FilePos pr_scan(FilePos from, FilePos to) {
    if (in_seek(from) != 0) return from;
    FilePos at = from;
    while (at < to) {
        if (abort_pending()) return NO_POS;
        const unsigned char* bytes;
        long n = in_forw_span(&bytes);
        if (n == END_OF_INPUT) return abort_pending() ? NO_POS : at;
        size_t count = static_cast<size_t>(std::min<FilePos>(n, to - at));
        size_t k = pr_first_unplain(bytes, count);
        pr_scanned += k;
        at += static_cast<FilePos>(k);
        if (k < count) return at;
    }
    return at;
}

// Keeps [from, to) as known plain: joined to the run known when they
// touch, else in its place when longer.
static void pr_keep(FilePos from, FilePos to) {
    if (from <= pr_to && pr_from <= to) {
        pr_from = std::min(pr_from, from);
        pr_to = std::max(pr_to, to);
    } else if (to - from >= pr_to - pr_from) {
        pr_from = from;
        pr_to = to;
    }
}

// The plain run that a backward pass is finding: [pr_low, its top).
static FilePos pr_low = 0;
static bool pr_low_final = false;

static void pr_back_seen(const unsigned char* bytes, size_t n, FilePos base) {
    if (pr_low_final) return;
    size_t tail = pr_plain_tail(bytes, n);
    pr_scanned += tail;
    pr_low = base + static_cast<FilePos>(n - tail);
    pr_low_final = tail < n;
}

FilePos pr_line_start(FilePos pos) {
    // A plain run holds no newline.
    if (pr_line_from != NO_POS && pr_line_from < pos && pos <= pr_line_to &&
        in_seek(pr_line_from) == 0) {
        pr_keep(pr_line_from, pos);
        return pr_line_from;
    }
    pr_low = pos;
    pr_low_final = false;
    FilePos start = in_line_start(pos, pr_back_seen);
    if (start != NO_POS) pr_keep(pr_low, pos);
    return start;
}

void pr_note_printable_line(FilePos line_start, FilePos to) {
    if (!pr_ascii_plain || to <= line_start) return;
    pr_line_from = line_start;
    pr_line_to = to;
    pr_keep(line_start, to);
}

FilePos pr_plain_until(FilePos from, FilePos to) {
    bool inside = pr_from <= from && from <= pr_to;
    if (inside && to <= pr_to) return to;
    FilePos end = pr_scan(inside ? pr_to : from, to);
    if (end != NO_POS) pr_keep(from, end);
    return end;
}

uint64_t pr_bytes_scanned() {
    return pr_scanned;
}

void pr_init() {
    pr_scanned = 0;
    pr_classify();
}
