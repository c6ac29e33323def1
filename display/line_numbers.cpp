// Line numbers. Points are (line, byte offset of that line's first byte);
// a count walks the block cache from the nearer known point around the
// target, forward or backward, a block at a time (whole blocks are counted
// with a vector loop, never a call per byte), and caches where it ended.
// The cache keeps its points spread by dropping the most crowded one.
#include "display/line_numbers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "base/os_services.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "terminal/repaint.h"

// A progress check reads the clock after this many lines (or blocks).
constexpr int LN_PROGRESS_STEP = 100;
constexpr LineNo LN_NO_LIMIT = INT64_MAX;
constexpr FilePos LN_NO_END = INT64_MAX;

struct LnNode {
    LnNode* next;
    LnNode* prev;
    FilePos pos;
    FilePos gap; // next pos - previous pos: how crowded this point is
    LineNo line;
};

// Outcome of walking the input.
enum LnScan { LN_SCAN_DONE, LN_SCAN_END, LN_SCAN_INTERRUPTED, LN_SCAN_GONE };

static LnNode ln_start;
static LnNode ln_pool[LN_CACHE_SIZE];
static LnNode* ln_free;
static LnNode* ln_spare;
static time_t ln_count_start;
static int ln_progress_count; // -1 once the notice is shown for this count
static bool ln_show_progress;
// A block that its owner could only partly give at once, gathered here.
static unsigned char ln_gathered[IN_BLOCK_SIZE];
// The last line the row readers told of: no newline in [start, end).
static FilePos ln_line_start = 0;
static FilePos ln_line_end = 0;
// Where a count forward reads a file in large pieces.
static unsigned char ln_piece[128 * 1024];

void ln_cache_reset() {
    ln_start.next = ln_start.prev = &ln_start;
    ln_start.pos = 0;
    ln_start.line = 1;
    ln_start.gap = 0;
    ln_free = nullptr;
    for (int i = LN_CACHE_SIZE - 1; i >= 1; i--) {
        ln_pool[i].next = ln_free;
        ln_free = &ln_pool[i];
    }
    ln_spare = &ln_pool[0];
    ln_line_start = ln_line_end = 0;
}

void ln_note_line(FilePos line_start, FilePos pos) {
    if (line_start != ln_line_start) ln_line_end = line_start;
    ln_line_start = line_start;
    if (pos > ln_line_end) ln_line_end = pos;
}

// The cache is usable from the start of the program, before any ln_init.
static const bool ln_ready_at_start = (ln_cache_reset(), true);

void ln_init() {
    ln_cache_reset();
    ln_count_start = 0;
    ln_progress_count = 0;
    ln_show_progress = false;
}

static void ln_update_gap(LnNode* node) {
    if (node != &ln_start && node->next != &ln_start) node->gap = node->next->pos - node->prev->pos;
}

// Drops the point whose neighbours are closest together (on equal gaps the
// later one); the start point and the last point are never candidates.
static void ln_drop_densest() {
    LnNode* densest = nullptr;
    for (LnNode* n = ln_start.next; n != &ln_start && n->next != &ln_start; n = n->next)
        if (densest == nullptr || n->gap <= densest->gap) densest = n;
    if (densest == nullptr) return;
    densest->prev->next = densest->next;
    densest->next->prev = densest->prev;
    ln_update_gap(densest->prev);
    ln_update_gap(densest->next);
    ln_spare = densest;
}

void ln_cache_add(LineNo line, FilePos pos) {
    LnNode* after = ln_start.next;
    for (; after != &ln_start && after->pos < pos; after = after->next)
        if (after->line == line) return;
    if (after != &ln_start && after->pos == pos) return;
    LnNode* node = ln_free;
    bool took_spare = node == nullptr;
    if (took_spare) {
        node = ln_spare;
        ln_spare = nullptr;
        if (node == nullptr) return;
    } else {
        ln_free = node->next;
    }
    node->pos = pos;
    node->line = line;
    node->next = after;
    node->prev = after->prev;
    after->prev->next = node;
    after->prev = node;
    ln_update_gap(node->prev);
    ln_update_gap(node);
    ln_update_gap(node->next);
    if (took_spare) ln_drop_densest();
}

std::vector<LnPoint> ln_cache_points() {
    std::vector<LnPoint> points{{ln_start.line, ln_start.pos}};
    for (LnNode* n = ln_start.next; n != &ln_start; n = n->next)
        points.push_back({n->line, n->pos});
    return points;
}

static void ln_start_count(bool show_progress) {
    ln_count_start = time_now();
    ln_progress_count = 0;
    ln_show_progress = show_progress;
}

// Called per block scanned with its newlines plus one, so that a file of
// very long lines also shows the notice, about two seconds into a count.
// The clock is read at most once per block.
static void ln_progress(LineNo ticks) {
    if (!ln_show_progress || ln_progress_count < 0) return;
    ln_progress_count += static_cast<int>(ticks > LN_PROGRESS_STEP ? LN_PROGRESS_STEP : ticks);
    if (ln_progress_count <= LN_PROGRESS_STEP) return;
    ln_progress_count = 0;
    // A count this long: what was drawn before it is shown now, not when it
    // ends.
    out_send();
    if (time_now() > ln_count_start + 1) {
        report_notice("Calculating line numbers");
        ln_progress_count = -1;
    }
}

// Newlines among n bytes: sixteen bytes per step, counted in byte lanes
// that are emptied before they can overflow.
LineNo ln_count_newlines(const unsigned char* bytes, size_t n) {
    typedef unsigned char Lanes __attribute__((vector_size(16)));
    Lanes newline;
    for (int k = 0; k < 16; k++)
        newline[k] = '\n';
    LineNo count = 0;
    size_t i = 0;
    while (i + 16 <= n) {
        Lanes sum = {};
        size_t stop = n - i > 16 * 255 ? i + 16 * 255 : n;
        for (; i + 16 <= stop; i += 16) {
            Lanes chunk;
            std::memcpy(&chunk, bytes + i, 16);
            sum -= reinterpret_cast<Lanes>(chunk == newline);
        }
        for (int k = 0; k < 16; k++)
            count += sum[k];
    }
    for (; i < n; i++)
        count += bytes[i] == '\n';
    return count;
}

// The bytes of the input from pos to the end of its block (at most limit),
// or 0 at the end of the input.
static size_t ln_span_at(FilePos pos, const unsigned char** bytes) {
    if (in_seek(pos) != 0) return 0;
    long n = in_forw_span(bytes);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// The bytes [from, to) of one block, whole, or null when they cannot be had.
static const unsigned char* ln_block_bytes(FilePos from, FilePos to) {
    const unsigned char* bytes;
    size_t want = static_cast<size_t>(to - from);
    if (ln_span_at(from, &bytes) >= want) return bytes;
    // Part of the block came in later reads (a pipe): gather it.
    if (in_seek(from) != 0) return nullptr;
    for (size_t i = 0; i < want; i++) {
        int c = in_forw_get();
        if (c == END_OF_INPUT) return nullptr;
        ln_gathered[i] = static_cast<unsigned char>(c);
    }
    return ln_gathered;
}

// Walks forward from the line start `from` over newlines before limit,
// stopping after `want` of them. *after: the position after the last
// newline passed (from when none); *passed: how many; *end: where the input
// ended (for LN_SCAN_END).
static LnScan ln_scan_forw(FilePos from, FilePos limit, LineNo want, FilePos* after, LineNo* passed,
                           FilePos* end) {
    *after = from;
    *passed = 0;
    for (FilePos x = from; x < limit && *passed < want;) {
        if (abort_pending()) return LN_SCAN_INTERRUPTED;
        const unsigned char* bytes = ln_piece;
        long piece = in_read_file_at(x, ln_piece, std::min<FilePos>(sizeof ln_piece, limit - x));
        size_t n = piece >= 0 ? static_cast<size_t>(piece) : ln_span_at(x, &bytes);
        if (n == 0) {
            if (abort_pending()) return LN_SCAN_INTERRUPTED;
            *end = x;
            return LN_SCAN_END;
        }
        if (static_cast<FilePos>(n) > limit - x) n = static_cast<size_t>(limit - x);
        LineNo c = ln_count_newlines(bytes, n);
        if (*passed + c < want) {
            *passed += c;
            if (c > 0)
                *after =
                    x + (static_cast<const unsigned char*>(memrchr(bytes, '\n', n)) - bytes) + 1;
        } else {
            const unsigned char* p = bytes;
            for (; *passed < want; ++*passed)
                p = static_cast<const unsigned char*>(std::memchr(p, '\n', n - (p - bytes))) + 1;
            *after = x + (p - bytes);
        }
        ln_progress(c + 1);
        x += static_cast<FilePos>(n);
    }
    return LN_SCAN_DONE;
}

// Steps back over the newlines of one block, highest first: bytes[0..n)
// are the input from base. Each newline at q makes q + 1 the new start.
static void ln_back_in_block(const unsigned char* bytes, size_t n, FilePos base, FilePos floor,
                             LineNo want, FilePos* start, LineNo* passed) {
    while (*start > floor && *passed < want && n > 0) {
        const void* q = memrchr(bytes, '\n', n);
        if (q == nullptr) return;
        n = static_cast<size_t>(static_cast<const unsigned char*>(q) - bytes);
        *start = base + static_cast<FilePos>(n) + 1;
        ++*passed;
    }
}

// Walks backward from the line start `from`, one line start at a time,
// while the start is above floor and fewer than `want` lines were passed.
// The line before a line start p ends with the byte at p - 1, so the
// newlines looked at lie below p - 1.
static LnScan ln_scan_back(FilePos from, FilePos floor, LineNo want, FilePos* start,
                           LineNo* passed) {
    *start = from;
    *passed = 0;
    FilePos top = from - 1; // bytes below top are still to be looked at
    while (*start > floor && *passed < want) {
        if (abort_pending()) return LN_SCAN_INTERRUPTED;
        if (top <= 0) {
            if (*start <= 0) return LN_SCAN_END;
            *start = 0;
            ++*passed;
            return LN_SCAN_DONE;
        }
        FilePos base = (top - 1) / IN_BLOCK_SIZE * IN_BLOCK_SIZE;
        const unsigned char* bytes = ln_block_bytes(base, top);
        if (bytes == nullptr) return abort_pending() ? LN_SCAN_INTERRUPTED : LN_SCAN_GONE;
        size_t n = static_cast<size_t>(top - base);
        LineNo c = ln_count_newlines(bytes, n);
        // A block that holds fewer newlines than are still wanted, all of
        // them above floor, is passed whole.
        const void* lowest = c > 0 ? std::memchr(bytes, '\n', n) : nullptr;
        FilePos lowest_start =
            lowest ? base + (static_cast<const unsigned char*>(lowest) - bytes) + 1 : 0;
        if (c > 0 && *passed + c < want && lowest_start > floor) {
            *passed += c;
            *start = lowest_start;
        } else {
            ln_back_in_block(bytes, n, base, floor, want, start, passed);
        }
        ln_progress(c + 1);
        top = base;
    }
    return LN_SCAN_DONE;
}

// The first point at or after pos (the start node when none).
static LnNode* ln_node_at_or_after(FilePos pos) {
    LnNode* n = ln_start.next;
    while (n != &ln_start && n->pos < pos)
        n = n->next;
    return n;
}

static LnNode* ln_node_line_at_or_after(LineNo line) {
    LnNode* n = ln_start.next;
    while (n != &ln_start && n->line < line)
        n = n->next;
    return n;
}

static LineNo ln_count_forw(const LnNode* from, FilePos pos) {
    FilePos p, end = LN_NO_END;
    LineNo passed;
    LnScan r = ln_scan_forw(from->pos, pos, LN_NO_LIMIT, &p, &passed, &end);
    LineNo n = from->line + passed;
    if (r == LN_SCAN_END) return 0; // pos is past the end of the input
    if (r == LN_SCAN_INTERRUPTED) {
        ln_turn_off();
        return 0;
    }
    // pos lies inside the line that starts at p. Its end is not looked for:
    // on an endless line that would read on for ever, unasked. Only the end
    // of an unfinished last line counts as the start of the line after it.
    if (p < pos && pos == in_length()) {
        n++;
        p = pos;
    }
    ln_cache_add(n, p);
    return n;
}

static LineNo ln_count_back(const LnNode* from, FilePos pos) {
    FilePos p;
    LineNo passed;
    LnScan r = ln_scan_back(from->pos, pos, LN_NO_LIMIT, &p, &passed);
    if (r == LN_SCAN_INTERRUPTED) {
        ln_turn_off();
        return 0;
    }
    if (r != LN_SCAN_DONE || p > pos) return 0;
    LineNo n = from->line - passed;
    ln_cache_add(n, p);
    return n;
}

LineNo ln_find(FilePos pos) {
    if (opt_line_numbers == 0 || pos == NO_POS) return 0;
    if (ln_line_start < pos && pos <= ln_line_end) pos = ln_line_start;
    if (pos <= 0) return 1;
    LnNode* next = ln_node_at_or_after(pos);
    if (next != &ln_start && next->pos == pos) return next->line;
    LnNode* prev = next->prev;
    ln_start_count(true);
    if (next != &ln_start && pos - prev->pos >= next->pos - pos) return ln_count_back(next, pos);
    return ln_count_forw(prev, pos);
}

FilePos ln_find_pos(LineNo line) {
    if (line < 2) return 0;
    LnNode* next = ln_node_line_at_or_after(line);
    if (next != &ln_start && next->line == line) return next->pos;
    LnNode* prev = next->prev;
    ln_start_count(false);
    FilePos p, end = LN_NO_END;
    LineNo passed;
    if (next != &ln_start && line - prev->line >= next->line - line) {
        LineNo want = next->line - line;
        if (ln_scan_back(next->pos, -1, want, &p, &passed) != LN_SCAN_DONE || passed < want)
            return NO_POS;
    } else {
        LineNo want = line - prev->line;
        LnScan r = ln_scan_forw(prev->pos, LN_NO_END, want, &p, &passed, &end);
        // The line after an unfinished last line starts at the end.
        if (r == LN_SCAN_END && passed + 1 == want && p < end)
            p = end;
        else if (r != LN_SCAN_DONE)
            return NO_POS;
    }
    ln_cache_add(line, p);
    return p;
}

LineNo ln_of_row(int row) {
    FilePos pos = pt_get(row);
    FilePos length = in_length();
    if (row >= 0 && pos == NO_POS)
        for (int i = row + 1; i <= screen_height - 1 && pos == NO_POS; i++)
            pos = pt_get(i);
    // An empty screen, or a row below the end: the number of the last line.
    bool last_line = pos == NO_POS || pos == length;
    LineNo n = ln_find(pos == NO_POS ? length : pos);
    return last_line && n > 0 ? n - 1 : n;
}

void ln_turn_off() {
    if (opt_line_numbers == 2) repaint_request(1);
    opt_line_numbers = 0;
    report_error("Line numbers turned off");
}
