// The block cache: every byte of the current input passes through here.
// Positions are byte offsets from the start of the input, held as (block,
// offset) with block = position / 8192. Each input keeps its blocks in a
// recency list and finds them through an index by block number, so finding
// one costs the same however many a big pipe keeps; pipes move backward
// only within what is still buffered, in memory or, past the memory budget,
// in the spill file (input/spill.cpp). Also here: the log writer (a copy
// of piped input) and the pass-through copy. Choosing and opening inputs is
// open_file's work.
#include "input/buffer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/os_services.h"
#include "base/process.h"
#include "input/file_list.h"
#include "input/file_names.h"
#include "input/log_file.h"
#include "input/spill.h"
#include "platform/fd_io.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "terminal/repaint.h"

constexpr int IN_FOLLOW_WAIT_MS = 100;
// The follow wait is cut into slices so that an interrupt flag set without
// a signal (nothing breaks the poll then) still ends it at once.
constexpr int IN_FOLLOW_SLICE_MS = 10;
constexpr size_t IN_COPY_SIZE = 128 * 1024;
// The most one move of a pipe's bytes straight to its spill file takes.
constexpr size_t IN_SPLICE_SIZE = 1024 * 1024;
constexpr int IN_PIPE_SIZE = 1024 * 1024;
constexpr FilePos IN_NO_LIMIT = INT64_MAX;
constexpr long IN_READ_FAILED = -3;

// Blocks per page of the index: one page covers 4 MiB of input.
constexpr int64_t IN_INDEX_PAGE = 512;

// Links of a block in the recency list. The list head is a bare link, so
// that a sentinel carries no data.
struct InLinks {
    InLinks* lru_next;
    InLinks* lru_prev;
};

struct InputBlock : InLinks {
    int64_t block; // -1 when it holds nothing
    int filled;
    unsigned char data[IN_BLOCK_SIZE];
};

// A page of the index and the count of blocks it holds. A page is freed
// when its last block leaves, so that counting the lines of a file from
// end to end, through a few blocks, leaves no trail of empty pages.
struct InIndexPage {
    int kept;
    InputBlock* blocks[IN_INDEX_PAGE];
};

struct InputState {
    InLinks lru; // most recently used first
    // The index: page p holds the blocks p * IN_INDEX_PAGE onwards, or is
    // null while none of them is kept. Only the pages of kept ranges exist,
    // so a file read at its two ends needs two.
    InIndexPage** pages;
    int64_t page_count;
    InSpill* spill; // null until a block of a pipe is spilled
    FileEntry* entry;
    int fd;
    int flags;
    FilePos fd_pos; // NO_POS when unknown (a read was broken off)
    int block_count;
    int64_t cur_block;
    int cur_offset;
    FilePos size;
};

int follow_active = 0;
long opened_dev = 0;
long opened_ino = 0;

static InputState* cur_input = nullptr;
static int ungot_byte = -1;
static int max_blocks = -1;
// Blocks a pipe keeps in memory before the oldest go to its spill file; 0
// for no spill. Wiring, set once by start-up; in_init leaves it.
static int64_t in_spill_blocks = 0;
static int log_finish_tried = 0;
static long in_reads = 0;
static FilePos in_spliced = 0;
// Wiring, set once by start-up; in_init leaves it.
static const char* in_help_text = "";
static FilePos in_help_length = 0;
static InWaitText in_wait_text = nullptr;
static int in_no_memory_reported = 0;
// Set when Ctrl-C came (during a wait for data or between reads): reads
// then take only what has arrived, so that redrawing or moving back never
// waits again, until a command that moves forward asks for more
// (in_allow_wait).
static bool in_no_wait = false;
static sig_atomic_t in_interrupts_seen = 0;
static unsigned char in_copy_buffer[IN_COPY_SIZE];
static long in_steps = 0;

void in_init() {
    follow_active = 0;
    cur_input = nullptr;
    ungot_byte = -1;
    max_blocks = -1;
    log_finish_tried = 0;
    in_reads = 0;
    in_spliced = 0;
    in_no_memory_reported = 0;
    in_steps = 0;
    in_no_wait = false;
    in_interrupts_seen = 0;
}

long in_lookup_steps() {
    return in_steps;
}
long in_index_pages() {
    if (cur_input == nullptr) return 0;
    return std::count_if(cur_input->pages, cur_input->pages + cur_input->page_count,
                         [](const InIndexPage* p) { return p != nullptr; });
}
long in_blocks_in_memory() {
    return cur_input ? cur_input->block_count : 0;
}
long in_read_count() {
    return in_reads;
}
FilePos in_spliced_bytes() {
    return in_spliced;
}

void in_set_spill_budget(int64_t bytes) {
    in_spill_blocks = bytes > 0 ? std::max<int64_t>(bytes / IN_BLOCK_SIZE, 1) : 0;
}

void in_set_help_text(const char* text, FilePos length) {
    in_help_text = text;
    in_help_length = length;
}

void in_set_wait_text(InWaitText text) {
    in_wait_text = text;
}

// ---- lists ----

static InputBlock* in_block_of(InLinks* l) {
    return static_cast<InputBlock*>(l);
}

static void in_lru_unlink(InLinks* l) {
    l->lru_prev->lru_next = l->lru_next;
    l->lru_next->lru_prev = l->lru_prev;
}

static void in_lru_insert_after(InLinks* where, InLinks* l) {
    l->lru_prev = where;
    l->lru_next = where->lru_next;
    where->lru_next->lru_prev = l;
    where->lru_next = l;
}

// The index page of block, or null when it does not exist; make creates
// it (null only when there is no memory for it).
static InIndexPage* in_page(InputState* s, int64_t block, bool make) {
    int64_t page = block / IN_INDEX_PAGE;
    in_steps++;
    if (page >= s->page_count) {
        if (!make) return nullptr;
        int64_t count = std::max<int64_t>(page + 1, s->page_count * 2);
        void* grown = std::realloc(s->pages, static_cast<size_t>(count) * sizeof *s->pages);
        if (grown == nullptr) return nullptr;
        s->pages = static_cast<InIndexPage**>(grown);
        std::fill(s->pages + s->page_count, s->pages + count, nullptr);
        s->page_count = count;
    }
    in_steps++;
    if (s->pages[page] == nullptr && make)
        s->pages[page] = static_cast<InIndexPage*>(std::calloc(1, sizeof(InIndexPage)));
    return s->pages[page];
}

static void in_empty_lists(InputState* s) {
    s->lru.lru_next = s->lru.lru_prev = &s->lru;
    for (int64_t p = 0; p < s->page_count; p++)
        std::free(s->pages[p]);
    std::free(s->pages);
    s->pages = nullptr;
    s->page_count = 0;
}

static void in_to_front(InputState* s, InputBlock* b) {
    in_lru_unlink(b);
    in_lru_insert_after(&s->lru, b);
}

static InputBlock* in_find(InputState* s, int64_t block) {
    if (block < 0) return nullptr;
    InIndexPage* page = in_page(s, block, false);
    return page ? page->blocks[block % IN_INDEX_PAGE] : nullptr;
}

// Takes b out of the index: it holds nothing from now on.
static void in_unindex(InputState* s, InputBlock* b) {
    if (b->block >= 0) {
        InIndexPage* page = in_page(s, b->block, false);
        page->blocks[b->block % IN_INDEX_PAGE] = nullptr;
        if (--page->kept == 0) {
            std::free(page);
            s->pages[b->block / IN_INDEX_PAGE] = nullptr;
        }
    }
    b->block = -1;
    b->filled = 0;
}

static void in_free_blocks(InputState* s) {
    InLinks* l = s->lru.lru_next;
    while (l != &s->lru) {
        InLinks* next = l->lru_next;
        std::free(in_block_of(l));
        l = next;
    }
    in_empty_lists(s);
    s->block_count = 0;
    spill_close(&s->spill);
}

// The blocks stay allocated but hold nothing: each is read afresh.
static void in_forget_blocks(InputState* s) {
    for (InLinks* l = s->lru.lru_next; l != &s->lru; l = l->lru_next)
        in_unindex(s, in_block_of(l));
}

// ---- positions ----

// The help text can be served from any place; a pipe only where its
// descriptor stands.
static bool in_repositionable(const InputState* s) {
    return (s->flags & (IN_SEEKABLE | IN_HELP)) != 0;
}

static void in_set_pos(InputState* s, FilePos pos) {
    s->cur_block = pos / IN_BLOCK_SIZE;
    s->cur_offset = static_cast<int>(pos % IN_BLOCK_SIZE);
}

static FilePos in_pos_of(const InputState* s) {
    return s->cur_block * IN_BLOCK_SIZE + s->cur_offset;
}

// ---- taking a block ----

static InputBlock* in_lru_tail(InputState* s) {
    return s->lru.lru_prev == &s->lru ? nullptr : in_block_of(s->lru.lru_prev);
}

static bool in_may_allocate(const InputState* s) {
    if (opt_auto_buffers && !(s->flags & IN_SEEKABLE)) return true;
    return max_blocks < 0 || s->block_count < max_blocks;
}

// A new block goes in at the tail of the recency list, holding nothing.
static InputBlock* in_new_block(InputState* s) {
    // Not zeroed: only bytes below filled are ever read, and a pipe kept
    // whole must not pay for clearing a gigabyte first.
    auto* b = static_cast<InputBlock*>(std::malloc(sizeof(InputBlock)));
    if (b == nullptr) return nullptr;
    b->block = -1;
    b->filled = 0;
    in_lru_insert_after(s->lru.lru_prev, b);
    s->block_count++;
    return b;
}

// No block to hold the bytes and no memory for one: the input reads as
// ended here, and the user is told once per input why.
static void in_report_no_memory() {
    if (in_no_memory_reported) return;
    in_no_memory_reported = 1;
    report_error("Cannot allocate memory");
}

static bool in_spills(const InputState* s) {
    return !in_repositionable(s) && opt_auto_buffers && in_spill_blocks > 0 &&
           !spill_failed(s->spill);
}

// Past its budget, a pipe's least recently used block goes to the spill
// file, and is then free to be reused. When the spill fails, memory grows
// as it would without one.
static bool in_spill_tail(InputState* s, InputBlock* tail) {
    if (tail == nullptr || !in_spills(s) || s->block_count < in_spill_blocks) return false;
    return spill_put(&s->spill, tail->block, tail->data, tail->filled) == 0;
}

static InputBlock* in_take_block(InputState* s, int64_t block) {
    InputBlock* tail = in_lru_tail(s);
    InputBlock* b = tail;
    if ((tail == nullptr || tail->block != -1) && in_may_allocate(s) && !in_spill_tail(s, tail)) {
        b = in_new_block(s);
        if (b == nullptr) {
            opt_auto_buffers = 0;
            b = tail;
        }
    }
    if (b != nullptr) in_unindex(s, b);
    // The page is found after b has left the index, which may free it.
    InIndexPage* page = b != nullptr ? in_page(s, block, true) : nullptr;
    if (page == nullptr) {
        in_report_no_memory();
        return nullptr;
    }
    b->block = block;
    page->blocks[block % IN_INDEX_PAGE] = b;
    page->kept++;
    return b;
}

// The block in memory, or brought back from the spill file; null when
// neither holds it.
static InputBlock* in_held(InputState* s, int64_t block) {
    InputBlock* b = in_find(s, block);
    if (b != nullptr || spill_held(s->spill, block) == 0) return b;
    b = in_take_block(s, block);
    if (b != nullptr) b->filled = spill_get(s->spill, block, b->data);
    return b;
}

// ---- the fill routine ----

// Newly read bytes of the input go to the log file, if one is open.
static void in_log_write(const unsigned char* bytes, size_t count) {
    if (!secure_mode && log_fd >= 0) log_write(bytes, count);
}

static int in_position_fd(InputState* s, FilePos p) {
    if (!(s->flags & IN_HELP) && lseek(s->fd, p, SEEK_SET) == -1) {
        report_error("seek error");
        con_clear_eol();
        return 1;
    }
    s->fd_pos = p;
    return 0;
}

static bool in_readable_now(int fd) {
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

bool in_reads_held() {
    return in_no_wait || interrupt_count != in_interrupts_seen;
}

void in_allow_wait() {
    // Ctrl-C that is not handled yet still holds.
    if (abort_pending()) return;
    in_no_wait = false;
    in_interrupts_seen = interrupt_count;
}

// New bytes at the end of b: the pushed-back byte first, else the help
// text, else the descriptor. Returns the count, READ_INTERRUPTED, or
// IN_READ_FAILED (reported).
static long in_read_more(InputState* s, InputBlock* b) {
    unsigned char* dest = b->data + b->filled;
    size_t room = static_cast<size_t>(IN_BLOCK_SIZE - b->filled);
    long n;
    if (ungot_byte != -1) {
        *dest = static_cast<unsigned char>(ungot_byte);
        ungot_byte = -1;
        n = 1;
    } else if (s->flags & IN_HELP) {
        FilePos left = std::max<FilePos>(0, in_help_length - s->fd_pos);
        n = static_cast<long>(std::min<FilePos>(left, static_cast<FilePos>(room)));
        if (n > 0) std::memcpy(dest, in_help_text + s->fd_pos, static_cast<size_t>(n));
    } else {
        if (stdout_is_terminal) kbd_notice_hangup();
        if (interrupt_count != in_interrupts_seen) in_no_wait = true;
        in_interrupts_seen = interrupt_count;
        if (in_no_wait && !in_readable_now(s->fd)) return READ_INTERRUPTED;
        in_reads++;
        n = read_with_interrupt(s->fd, dest, room);
        if (n == READ_INTERRUPTED) {
            in_no_wait = true;
            // The descriptor may have moved without the bytes arriving here;
            // a seekable input is positioned again on the next fill.
            if (in_repositionable(s)) s->fd_pos = NO_POS;
            return n;
        }
        if (n < 0) {
            report_error("read error");
            con_clear_eol();
            return IN_READ_FAILED;
        }
    }
    if (n > 0) in_log_write(dest, static_cast<size_t>(n));
    return n;
}

// Whether the current entry's name now denotes another file than the one
// opened (it was renamed away and replaced, as log rotation does).
static bool in_file_replaced(InputState* s) {
    if (s->entry == nullptr) return false;
    std::string name = unquote_from_shell(filelist_name(s->entry));
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return false;
    return static_cast<long>(st.st_dev) != opened_dev || static_cast<long>(st.st_ino) != opened_ino;
}

bool in_name_replaced() {
    return opt_follow_name && cur_input != nullptr && in_file_replaced(cur_input);
}

// Waits about 0.1 s before the next read at the end of a followed input,
// so that following a regular file does not spin. 1 when an event ended it.
static int in_follow_wait() {
    for (int waited = 0; waited < IN_FOLLOW_WAIT_MS; waited += IN_FOLLOW_SLICE_MS) {
        if (pending_events) return 1;
        poll(nullptr, 0, IN_FOLLOW_SLICE_MS); // a signal ends the slice early
    }
    return pending_events != 0;
}

// The descriptor ended at p. 1 when the fill must give up; 0 to read again
// (follow mode), where the read-again is paced by in_follow_wait.
static int in_reached_end(InputState* s, FilePos p, bool* announced) {
    s->size = p;
    if (follow_active) {
        if (!*announced) {
            *announced = true;
            report_notice("%s", {in_wait_text ? in_wait_text() : std::string()});
        }
        // A file cut below what was read (log rotation by copy and
        // truncate) is read again from its start, rather than splicing its
        // new bytes onto the old ones kept here.
        bool truncated = (s->flags & IN_SEEKABLE) && file_size(s->fd) < p;
        if (truncated || in_name_replaced()) {
            repaint_request(2);
            return 1;
        }
    }
    if (pending_events) return 1;
    return follow_active ? in_follow_wait() : 0;
}

// Bytes arrived past the length known so far (the input grew, as followed
// inputs do): a file's length is asked again, a pipe's is found by reading.
static void in_grown(InputState* s) {
    s->size = (s->flags & IN_SEEKABLE) ? file_size(s->fd) : NO_POS;
}

// Fills b, which holds cur_block, until it holds the byte at cur_offset.
static int in_fill(InputState* s, InputBlock* b) {
    bool announced = false;
    for (;;) {
        FilePos p = b->block * IN_BLOCK_SIZE + b->filled;
        FilePos length = in_length();
        if (length != NO_POS && p >= length) return END_OF_INPUT;
        if (p != s->fd_pos) {
            // The bytes of a pipe before its descriptor are gone.
            if (!in_repositionable(s)) return '?';
            if (in_position_fd(s, p) != 0) return END_OF_INPUT;
        }
        long n = in_read_more(s, b);
        if (n == READ_INTERRUPTED) return END_OF_INPUT;
        if (n == IN_READ_FAILED) {
            // The input ends there, even in follow mode: retrying would
            // report the same failure again and again.
            s->size = p;
            return END_OF_INPUT;
        }
        s->fd_pos += n;
        b->filled += static_cast<int>(n);
        if (n > 0 && s->size != NO_POS && s->fd_pos > s->size) in_grown(s);
        if (n == 0 && in_reached_end(s, p, &announced)) return END_OF_INPUT;
        in_to_front(s, b);
        if (s->cur_offset < b->filled) return b->data[s->cur_offset];
    }
}

int in_get() {
    InputState* s = cur_input;
    if (s == nullptr) return END_OF_INPUT;
    if (s->lru.lru_next != &s->lru) {
        InputBlock* first = in_block_of(s->lru.lru_next);
        if (first->block == s->cur_block && s->cur_offset < first->filled)
            return first->data[s->cur_offset];
    }
    InputBlock* b = in_held(s, s->cur_block);
    if (b != nullptr && s->cur_offset < b->filled) {
        in_to_front(s, b);
        return b->data[s->cur_offset];
    }
    if (b == nullptr) {
        // Nothing lies past the end: no block is given up for it.
        FilePos length = in_length();
        if (length != NO_POS && in_pos_of(s) >= length) return END_OF_INPUT;
        b = in_take_block(s, s->cur_block);
        if (b == nullptr) return END_OF_INPUT;
    }
    return in_fill(s, b);
}

int in_forw_get() {
    int c = in_get();
    if (c == END_OF_INPUT) return c;
    InputState* s = cur_input;
    if (++s->cur_offset == IN_BLOCK_SIZE) {
        s->cur_offset = 0;
        s->cur_block++;
    }
    return c;
}

long in_forw_span(const unsigned char** bytes) {
    static const unsigned char lost = '?';
    if (in_get() == END_OF_INPUT) return END_OF_INPUT;
    // in_get left the block of the position at the front of the recency
    // list, unless it stood for a byte of a pipe that is gone.
    InputState* s = cur_input;
    InputBlock* b = in_block_of(s->lru.lru_next);
    long n = 1;
    if (b->block == s->cur_block && s->cur_offset < b->filled) {
        n = b->filled - s->cur_offset;
        *bytes = b->data + s->cur_offset;
    } else {
        *bytes = &lost;
    }
    in_set_pos(s, in_pos_of(s) + n);
    return n;
}

// The bytes of the block that holds the byte before pos, from the block's
// start up to pos; 0 when that byte cannot be had (the start of the input,
// or of what a pipe still holds). The position is left at the block's start.
static long in_block_before(InputState* s, FilePos pos, const unsigned char** bytes) {
    if (pos <= 0) return 0;
    int64_t block = (pos - 1) / IN_BLOCK_SIZE;
    if (!in_repositionable(s) && in_held(s, block) == nullptr) return 0;
    // Reading the byte before pos fills the block at least up to it.
    in_set_pos(s, pos - 1);
    if (in_get() == END_OF_INPUT) return 0;
    InputBlock* b = in_block_of(s->lru.lru_next);
    if (b->block != block) return 0; // a byte of a pipe that is gone
    in_set_pos(s, block * IN_BLOCK_SIZE);
    *bytes = b->data;
    return static_cast<long>(pos - block * IN_BLOCK_SIZE);
}

// A block at a time, newest byte first: a line of a gigabyte is passed at
// the speed of memrchr, not of a call per byte.
FilePos in_line_start(FilePos pos, InSpanSeen seen) {
    InputState* s = cur_input;
    if (in_seek(pos) != 0) return NO_POS;
    FilePos top = pos; // bytes below top are still to be looked at
    for (;;) {
        if (abort_pending()) return NO_POS;
        const unsigned char* bytes = nullptr;
        long n = in_block_before(s, top, &bytes);
        if (n <= 0) break;
        FilePos base = in_pos_of(s);
        const void* nl = memrchr(bytes, '\n', static_cast<size_t>(n));
        long from = nl != nullptr ? static_cast<const unsigned char*>(nl) - bytes + 1 : 0;
        if (seen != nullptr) seen(bytes + from, static_cast<size_t>(n - from), base + from);
        top = base + from;
        if (nl != nullptr) break;
    }
    in_set_pos(s, top);
    return top;
}

int in_back_get() {
    InputState* s = cur_input;
    if (s == nullptr) return END_OF_INPUT;
    if (s->cur_offset > 0) {
        s->cur_offset--;
    } else {
        if (s->cur_block <= 0) return END_OF_INPUT;
        if (!in_repositionable(s) && in_held(s, s->cur_block - 1) == nullptr) return END_OF_INPUT;
        s->cur_block--;
        s->cur_offset = IN_BLOCK_SIZE - 1;
    }
    return in_get();
}

// ---- moving ----

// Reads a pipe ahead from where its descriptor stands until fd_pos reaches
// target. 0 reached; 1 ended first; 2 interrupted, or the bytes at the
// descriptor were lost (nothing can be read there any more).
// Spreads count bytes read at the descriptor over the blocks they belong
// to. 1 when a block could not be had (reported; the bytes are lost).
static int in_spread(InputState* s, const unsigned char* bytes, long count) {
    while (count > 0) {
        int64_t block = s->fd_pos / IN_BLOCK_SIZE;
        int offset = static_cast<int>(s->fd_pos % IN_BLOCK_SIZE);
        InputBlock* b = in_held(s, block);
        if (b == nullptr) b = in_take_block(s, block);
        if (b == nullptr) return 1;
        long n = std::min<long>(count, IN_BLOCK_SIZE - offset);
        std::memcpy(b->data + offset, bytes, static_cast<size_t>(n));
        b->filled = offset + static_cast<int>(n);
        in_to_front(s, b);
        s->fd_pos += n;
        bytes += n;
        count -= n;
    }
    return 0;
}

// One large read of a pipe that is read ahead, many blocks at a time. 0
// when bytes came; 1 when the block-by-block road must take over (at the
// end, after a failure, with a pushed-back byte); 2 interrupted.
// The read stops at the end of target's block, so that a cache of few
// blocks still holds target afterwards.
static int in_read_span(InputState* s, FilePos target) {
    if (ungot_byte != -1) return 1;
    constexpr int64_t span_blocks = sizeof in_copy_buffer / IN_BLOCK_SIZE;
    int64_t blocks = target / IN_BLOCK_SIZE - s->fd_pos / IN_BLOCK_SIZE;
    size_t want = sizeof in_copy_buffer;
    if (blocks < span_blocks)
        want = static_cast<size_t>((blocks + 1) * IN_BLOCK_SIZE - s->fd_pos % IN_BLOCK_SIZE);
    if (stdout_is_terminal) kbd_notice_hangup();
    in_reads++;
    long n = read_with_interrupt(s->fd, in_copy_buffer, want);
    if (n == READ_INTERRUPTED) return 2;
    if (n <= 0) return 1;
    in_log_write(in_copy_buffer, static_cast<size_t>(n));
    return in_spread(s, in_copy_buffer, n) != 0 ? 2 : 0;
}

// The block that bytes moved to the spill file will complete leaves
// memory for the file first, so that the file holds the whole of it; it is
// then the first block to be reused. 1 when the file did not take it.
static int in_hand_over(InputState* s, int64_t block) {
    InputBlock* b = in_find(s, block);
    if (b == nullptr) return 0;
    if (spill_put(&s->spill, block, b->data, b->filled) != 0) return 1;
    in_unindex(s, b);
    in_lru_unlink(b);
    in_lru_insert_after(s->lru.lru_prev, b);
    return 0;
}

// Read ahead far past the memory budget, a pipe's bytes would only pass
// through memory on their way to the spill file: the kernel moves them
// there at once, a copy instead of three. Only the bytes more than a
// budget before target, and only once the budget is used up, so that a
// small pipe never makes a file. Returns as in_read_span.
static int in_splice_span(InputState* s, FilePos target) {
    bool logging = log_fd >= 0 && !secure_mode;
    if (ungot_byte != -1 || logging || !in_spills(s) || s->block_count < in_spill_blocks) return 1;
    FilePos budget = in_spill_blocks * IN_BLOCK_SIZE;
    FilePos want = static_cast<FilePos>(IN_SPLICE_SIZE);
    if (target != IN_NO_LIMIT) want = std::min(want, target - budget - s->fd_pos);
    if (want <= 0 || in_hand_over(s, s->fd_pos / IN_BLOCK_SIZE) != 0) return 1;
    if (stdout_is_terminal) kbd_notice_hangup();
    long n = spill_splice(&s->spill, s->fd, s->fd_pos, static_cast<size_t>(want));
    if (n == READ_INTERRUPTED) return 2;
    if (n < 0) return 1;
    in_reads++;
    if (n == 0) return 1;
    s->fd_pos += n;
    in_spliced += n;
    return 0;
}

static int in_read_ahead(InputState* s, FilePos target) {
    while (s->fd_pos < target) {
        if (abort_pending()) return 2;
        int span = in_splice_span(s, target);
        if (span == 1) span = in_read_span(s, target);
        if (span == 2) return 2;
        if (span == 0) continue;
        FilePos before = s->fd_pos;
        in_set_pos(s, before);
        if (in_get() == END_OF_INPUT) return abort_pending() ? 2 : 1;
        if (s->fd_pos == before) return 2;
    }
    return 0;
}

int in_seek(FilePos pos) {
    InputState* s = cur_input;
    if (s == nullptr || pos < 0) return 1;
    FilePos length = in_length();
    if (length != NO_POS && pos > length) return 1;
    if (!in_repositionable(s) && pos != s->fd_pos && in_held(s, pos / IN_BLOCK_SIZE) == nullptr) {
        if (pos < s->fd_pos) return 1;
        FilePos start = in_pos_of(s);
        if (in_read_ahead(s, pos) != 0) {
            in_set_pos(s, start);
            return 1;
        }
    }
    in_set_pos(s, pos);
    return 0;
}

int in_seek_first() {
    InputState* s = cur_input;
    if (s == nullptr) return 1;
    if (in_seek(0) == 0) return 0;
    int64_t smallest = -1;
    for (InLinks* l = s->lru.lru_next; l != &s->lru; l = l->lru_next) {
        int64_t block = in_block_of(l)->block;
        if (block >= 0 && (smallest < 0 || block < smallest)) smallest = block;
    }
    if (smallest < 0) return 1;
    in_set_pos(s, smallest * IN_BLOCK_SIZE);
    return 0;
}

// Only in follow mode is the length of a seekable input unknown; the end
// is then wherever the waiting for more data is broken off.
static int in_seek_end_following(InputState* s) {
    if (s->size != NO_POS && s->size > in_pos_of(s)) in_set_pos(s, s->size);
    for (;;) {
        if (abort_pending()) return 1;
        if (in_forw_get() == END_OF_INPUT) return abort_pending() ? 1 : 0;
    }
}

int in_seek_end() {
    InputState* s = cur_input;
    if (s == nullptr) return 1;
    if (s->flags & IN_SEEKABLE) s->size = file_size(s->fd);
    FilePos length = in_length();
    if (length != NO_POS) return in_seek(length);
    FilePos start = in_pos_of(s);
    int failed;
    if (in_repositionable(s)) {
        failed = in_seek_end_following(s);
    } else {
        failed = in_read_ahead(s, IN_NO_LIMIT) != 1;
        if (!failed) in_set_pos(s, s->fd_pos);
    }
    if (failed) in_set_pos(s, start);
    return failed;
}

void in_read_to_end() {
    InputState* s = cur_input;
    if (s == nullptr) return;
    if (!in_repositionable(s)) {
        in_read_ahead(s, IN_NO_LIMIT);
        in_set_pos(s, s->fd_pos);
        return;
    }
    const unsigned char* bytes;
    while (!abort_pending() && in_forw_span(&bytes) != END_OF_INPUT) {
    }
}

long in_read_file_at(FilePos pos, unsigned char* bytes, size_t count) {
    InputState* s = cur_input;
    if (s == nullptr || (s->flags & (IN_SEEKABLE | IN_HELP)) != IN_SEEKABLE || pos < 0) return -1;
    for (;;) {
        ssize_t n = pread(s->fd, bytes, count, static_cast<off_t>(pos));
        if (n >= 0 || errno != EINTR) return n;
    }
}

FilePos in_tell() {
    return cur_input ? in_pos_of(cur_input) : NO_POS;
}

FilePos in_length() {
    if (cur_input == nullptr || follow_active) return NO_POS;
    if (cur_input->flags & IN_HELP) return in_help_length;
    return cur_input->size;
}

int in_flags() {
    return cur_input ? cur_input->flags : 0;
}

void in_set_max_blocks(int kilobytes) {
    if (kilobytes < 0) {
        max_blocks = -1;
        return;
    }
    int64_t blocks = (static_cast<int64_t>(kilobytes) * 1024 + IN_BLOCK_SIZE - 1) / IN_BLOCK_SIZE;
    max_blocks = static_cast<int>(std::max<int64_t>(blocks, 1));
}

void ch_ungetchar(int byte) {
    if (byte != -1 && ungot_byte != -1) report_error("ch_ungetchar overrun");
    ungot_byte = byte;
}

// ---- attaching and closing ----

FilePos file_size(int fd) {
    struct stat st;
    if (fstat(fd, &st) == 0) return static_cast<FilePos>(st.st_size);
    return static_cast<FilePos>(lseek(fd, 0, SEEK_END));
}

int in_can_seek(int fd) {
    if (fd == std_input_fd && !isatty(fd)) return 0;
    return lseek(fd, 1, SEEK_SET) != -1 ? 1 : 0;
}

void in_discard() {
    InputState* s = cur_input;
    if (s == nullptr || !(s->flags & IN_SEEKABLE)) return;
    in_forget_blocks(s);
    s->size = file_size(s->fd);
}

int in_shrunk() {
    InputState* s = cur_input;
    if (s == nullptr || !(s->flags & IN_SEEKABLE) || s->size == NO_POS) return 0;
    return file_size(s->fd) < s->size ? 1 : 0;
}

static void in_reset() {
    InputState* s = cur_input;
    s->size = NO_POS;
    if (!(s->flags & IN_SEEKABLE)) return;
    in_forget_blocks(s);
    s->size = file_size(s->fd);
    s->fd_pos = 0;
    in_set_pos(s, 0);
    // An empty regular file may be a device or a /proc file that has bytes
    // after all: its end is found by reading.
    if (s->size == 0) {
        s->size = NO_POS;
        s->flags &= ~IN_SEEKABLE;
    }
    if (lseek(s->fd, 0, SEEK_SET) == -1) report_error("seek error to 0");
}

static InputState* in_new_state(int fd, int flags) {
    auto* s = static_cast<InputState*>(alloc_or_die(1, sizeof(InputState)));
    // A larger pipe lets the writer run further ahead: fewer switches
    // between it and jorp when a big pipe is read to its end. Not a pipe,
    // or not allowed: nothing changes.
    if (!(flags & IN_SEEKABLE)) fcntl(fd, F_SETPIPE_SZ, IN_PIPE_SIZE);
    in_empty_lists(s);
    s->fd = -1;
    s->size = NO_POS;
    s->flags = flags;
    if ((flags & IN_SEEKABLE) && !in_can_seek(fd)) s->flags &= ~IN_SEEKABLE;
    s->entry = cur_entry;
    if (cur_entry != nullptr) filelist_set_state(cur_entry, s);
    return s;
}

void in_attach(int fd, int flags) {
    InputState* s = cur_entry ? filelist_get_state(cur_entry) : nullptr;
    if (s == nullptr) s = in_new_state(fd, flags);
    cur_input = s;
    if (s->fd == -1) s->fd = fd;
    in_no_memory_reported = 0;
    in_no_wait = false;
    in_interrupts_seen = interrupt_count;
    in_reset();
}

void in_close() {
    InputState* s = cur_input;
    if (s == nullptr) return;
    cur_input = nullptr;
    bool freed = (s->flags & (IN_SEEKABLE | IN_PIPE | IN_HELP)) != 0 || s->entry == nullptr;
    if (freed) in_free_blocks(s);
    // Standard input keeps its buffers and descriptor for the next visit.
    if ((s->flags & IN_STDIN) && s->entry != nullptr) return;
    if (!(s->flags & (IN_PIPE | IN_HELP | IN_STDIN)) && s->fd >= 0) close(s->fd);
    s->fd = -1;
    if (!freed) return;
    if (s->entry != nullptr) filelist_set_state(s->entry, nullptr);
    std::free(s);
}

// ---- the log writer ----

void log_sync() {
    InputState* s = cur_input;
    if (s == nullptr || log_fd < 0 || s->fd_pos == NO_POS) return;
    bool warned = false;
    int64_t blocks = (s->fd_pos + IN_BLOCK_SIZE - 1) / IN_BLOCK_SIZE;
    for (int64_t block = 0; block < blocks; block++) {
        InputBlock* b = in_held(s, block);
        if (b != nullptr) in_log_write(b->data, static_cast<size_t>(b->filled));
        // Every block but the last was read whole; a shorter one lost bytes.
        bool whole = b != nullptr && (b->filled == IN_BLOCK_SIZE || block == blocks - 1);
        if (!whole && !warned) {
            warned = true;
            report_error("Warning: log file is incomplete");
        }
    }
}

void log_end() {
    if (log_fd < 0) return;
    InputState* s = cur_input;
    if (s != nullptr && !log_finish_tried && s->size == NO_POS && !in_repositionable(s)) {
        log_finish_tried = 1;
        report_notice("Finishing logfile");
        FilePos start = in_pos_of(s);
        in_read_ahead(s, IN_NO_LIMIT);
        in_set_pos(s, start);
    }
    log_close();
}

// ---- the pass-through copy ----

static int in_write_all(int fd, const unsigned char* bytes, size_t count) {
    return fd_write_all(fd, bytes, count) == static_cast<long>(count) ? 0 : 1;
}

// What the cache already holds from the current position on, run by run.
static int in_copy_buffered(InputState* s, int out) {
    for (;;) {
        InputBlock* b = in_held(s, s->cur_block);
        if (b == nullptr || s->cur_offset >= b->filled) return 0;
        if (in_write_all(out, b->data + s->cur_offset,
                         static_cast<size_t>(b->filled - s->cur_offset)) != 0)
            return 1;
        in_set_pos(s, b->block * IN_BLOCK_SIZE + b->filled);
        if (b->filled < IN_BLOCK_SIZE) return 0;
    }
}

// Brings the descriptor to the current position. Bytes of a pipe that are
// no longer buffered come out as '?', as the byte readers give them.
static int in_copy_catch_up(InputState* s, int out) {
    FilePos pos = in_pos_of(s);
    if (pos == s->fd_pos) return 0;
    if (in_repositionable(s)) return in_position_fd(s, pos) != 0 ? -1 : 0;
    std::memset(in_copy_buffer, '?', sizeof in_copy_buffer);
    while (pos < s->fd_pos) {
        size_t n = static_cast<size_t>(std::min<FilePos>(s->fd_pos - pos, sizeof in_copy_buffer));
        if (in_write_all(out, in_copy_buffer, n) != 0) return 1;
        pos += static_cast<FilePos>(n);
    }
    in_set_pos(s, pos);
    return 0;
}

// A file on disk is handed to the system to send on, a large piece at a
// time, without passing through jorp's memory. Any failure leaves the rest
// to the plain copy, from where the sending stopped, which then tells a
// read error from a write error.
static void in_copy_sent(InputState* s, int out) {
    constexpr size_t piece = size_t{1} << 20;
    while (!abort_pending()) {
        ssize_t n = sendfile(out, s->fd, nullptr, piece);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        s->fd_pos += n;
        in_set_pos(s, in_pos_of(s) + n);
    }
}

// The rest of the descriptor, read straight through one buffer: nothing is
// cached, so memory stays bounded whatever the input's size.
static int in_copy_direct(InputState* s, int out) {
    if (s->flags & IN_SEEKABLE) {
        posix_fadvise(s->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        in_copy_sent(s, out);
    }
    for (;;) {
        if (abort_pending()) return 0;
        long n = read_with_interrupt(s->fd, in_copy_buffer, sizeof in_copy_buffer);
        if (n == READ_INTERRUPTED) {
            if (in_repositionable(s)) s->fd_pos = NO_POS;
            return 0;
        }
        if (n < 0) {
            report_error("read error");
            return 0;
        }
        if (n == 0) {
            s->size = s->fd_pos;
            return 0;
        }
        in_log_write(in_copy_buffer, static_cast<size_t>(n));
        if (in_write_all(out, in_copy_buffer, static_cast<size_t>(n)) != 0) return 1;
        s->fd_pos += n;
        in_set_pos(s, in_pos_of(s) + n);
    }
}

// The help goes out as plain text to a reader that is not a terminal (a
// grep, a file): of each overstruck character only the character stays.
static int in_copy_help(InputState* s, int out) {
    std::string plain;
    for (FilePos i = in_pos_of(s); i < in_help_length; i++) {
        if (i + 1 < in_help_length && in_help_text[i + 1] == '\b')
            i++;
        else
            plain += in_help_text[i];
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(plain.data());
    if (in_write_all(out, bytes, plain.size()) != 0) return 1;
    in_set_pos(s, in_help_length);
    return 0;
}

int in_copy_rest(int out) {
    InputState* s = cur_input;
    if (s == nullptr) return 0;
    if (s->flags & IN_HELP) return in_copy_help(s, out);
    if (in_copy_buffered(s, out) != 0) return 1;
    int caught_up = in_copy_catch_up(s, out);
    if (caught_up != 0) return caught_up > 0 ? 1 : 0;
    if (ungot_byte != -1) {
        unsigned char byte = static_cast<unsigned char>(ungot_byte);
        ungot_byte = -1;
        in_log_write(&byte, 1);
        if (in_write_all(out, &byte, 1) != 0) return 1;
        s->fd_pos++;
        in_set_pos(s, in_pos_of(s) + 1);
    }
    return in_copy_direct(s, out);
}
