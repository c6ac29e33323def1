// Spill files: one per input that spills, the blocks at their own offsets
// (block number times the block size), so the file is as sparse as the
// input is still in memory; a count per block says what the file holds.
// The block cache (input/buffer.cpp) decides what leaves memory and when.
#include "input/spill.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/environment.h"
#include "base/os_services.h"
#include "input/buffer.h"
#include "terminal/output.h"

// Blocks gathered before one write: a pipe read to its end spills block
// after block, and a write per block would cost more than the reading.
constexpr int64_t SPILL_BATCH_BLOCKS = 32;

struct InSpill {
    int fd = -1;
    bool failed = false;
    // Bytes kept per block number; 0 for none.
    std::vector<uint16_t> held;
    // Consecutive blocks from batch_first not yet written, a block's room
    // each. When a write fails they stay here, where they are read from.
    std::vector<unsigned char> batch;
    int64_t batch_first = 0;
    // Blocks read back together, the same way, when a count or a search
    // walks the input block after block, forward or backward.
    std::vector<unsigned char> window;
    int64_t window_first = 0;
    int64_t last_read = INT64_MIN; // none yet
    // Set when a splice failed: the bytes are read and put from then on.
    bool no_splice = false;
};

static std::string spill_dir() {
    const char* dir = env_var_value("TMPDIR");
    return dir != nullptr && *dir != 0 ? dir : "/tmp";
}

// The spill is given up, and the user told why.
static int spill_fail(InSpill* sp, const std::string& dir) {
    report_error("Cannot use a temporary file (%s): the input is kept in memory",
                 {system_error_text(dir.c_str())});
    sp->failed = true;
    return 1;
}

// The file, made without a name: nothing of it is left behind, whatever
// way jorp ends. Readable by its owner only.
static int spill_make(InSpill* sp) {
    std::string dir = spill_dir();
    std::string path = dir + "/jorp-XXXXXX";
    sp->fd = mkostemp(path.data(), O_CLOEXEC);
    if (sp->fd < 0) return spill_fail(sp, dir);
    unlink(path.c_str());
    return 0;
}

static int spill_write_at(int fd, const unsigned char* bytes, int count, off_t at) {
    while (count > 0) {
        ssize_t n = pwrite(fd, bytes, static_cast<size_t>(count), at);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return 1;
        bytes += n;
        count -= static_cast<int>(n);
        at += n;
    }
    return 0;
}

// The room of block among blocks that start at block number first.
static const unsigned char* spill_slot(const std::vector<unsigned char>& blocks, int64_t first,
                                       int64_t block) {
    int64_t at = block - first;
    if (at < 0 || at >= static_cast<int64_t>(blocks.size() / IN_BLOCK_SIZE)) return nullptr;
    return blocks.data() + static_cast<size_t>(at) * IN_BLOCK_SIZE;
}

static int64_t spill_batch_blocks(const InSpill* sp) {
    return static_cast<int64_t>(sp->batch.size() / IN_BLOCK_SIZE);
}

static bool spill_in_batch(const InSpill* sp, int64_t block) {
    return block >= sp->batch_first && block < sp->batch_first + spill_batch_blocks(sp);
}

// Writes the batch out; on failure it is kept, and the spill given up.
static int spill_flush(InSpill* sp) {
    int64_t blocks = spill_batch_blocks(sp);
    if (blocks == 0 || sp->failed) return sp->failed;
    int64_t last = sp->batch_first + blocks - 1;
    int count = static_cast<int>((blocks - 1) * IN_BLOCK_SIZE + spill_held(sp, last));
    off_t at = static_cast<off_t>(sp->batch_first * IN_BLOCK_SIZE);
    if (spill_write_at(sp->fd, sp->batch.data(), count, at) != 0)
        return spill_fail(sp, spill_dir());
    sp->batch.clear();
    return 0;
}

int spill_put(InSpill** spill, int64_t block, const unsigned char* bytes, int count) {
    if (*spill == nullptr) *spill = new InSpill;
    InSpill* sp = *spill;
    if (sp->failed) return 1;
    if (sp->fd < 0 && spill_make(sp) != 0) return 1;
    // A block that came back from the file unchanged is there already.
    if (spill_held(sp, block) == count) return 0;
    bool next = block == sp->batch_first + spill_batch_blocks(sp);
    if (!spill_in_batch(sp, block) && !(next && spill_batch_blocks(sp) < SPILL_BATCH_BLOCKS)) {
        if (spill_flush(sp) != 0) return 1;
        sp->batch_first = block;
    }
    if (spill_slot(sp->window, sp->window_first, block) != nullptr) sp->window.clear();
    size_t slot = static_cast<size_t>(block - sp->batch_first) * IN_BLOCK_SIZE;
    if (slot == sp->batch.size()) sp->batch.resize(slot + IN_BLOCK_SIZE);
    std::memcpy(sp->batch.data() + slot, bytes, static_cast<size_t>(count));
    if (static_cast<uint64_t>(block) >= sp->held.size())
        sp->held.resize(static_cast<size_t>(block) + 1, 0);
    sp->held[static_cast<size_t>(block)] = static_cast<uint16_t>(count);
    return 0;
}

long spill_splice(InSpill** spill, int fd, int64_t at, size_t count) {
    if (*spill == nullptr) *spill = new InSpill;
    InSpill* sp = *spill;
    int64_t block = at / IN_BLOCK_SIZE;
    if (sp->failed || sp->no_splice || spill_held(sp, block) != at % IN_BLOCK_SIZE) return -1;
    if ((sp->fd < 0 && spill_make(sp) != 0) || spill_flush(sp) != 0) return -1;
    if (sp->window_first + static_cast<int64_t>(sp->window.size() / IN_BLOCK_SIZE) > block)
        sp->window.clear();
    long n = splice_with_interrupt(fd, sp->fd, at, count);
    if (n < 0 && n != READ_INTERRUPTED) sp->no_splice = true;
    if (n <= 0) return n;
    int64_t end = at + n;
    int64_t last = (end - 1) / IN_BLOCK_SIZE;
    if (static_cast<uint64_t>(last) >= sp->held.size())
        sp->held.resize(static_cast<size_t>(last) + 1, 0);
    for (int64_t b = block; b <= last; b++)
        sp->held[static_cast<size_t>(b)] =
            static_cast<uint16_t>(std::min<int64_t>(end - b * IN_BLOCK_SIZE, IN_BLOCK_SIZE));
    return n;
}

int spill_held(const InSpill* spill, int64_t block) {
    if (spill == nullptr || block < 0 || static_cast<uint64_t>(block) >= spill->held.size())
        return 0;
    return spill->held[static_cast<size_t>(block)];
}

// Reads blocks [first, first + count) of the file into the window, as far
// as they were kept one after the other; false when block is not among them.
static bool spill_read_window(InSpill* sp, int64_t first, int64_t count, int64_t block) {
    int64_t last = first;
    while (last + 1 < first + count && spill_held(sp, last + 1) > 0 &&
           !spill_in_batch(sp, last + 1))
        last++;
    size_t want = static_cast<size_t>((last - first) * IN_BLOCK_SIZE + spill_held(sp, last));
    sp->window.resize(static_cast<size_t>(last - first + 1) * IN_BLOCK_SIZE);
    sp->window_first = first;
    off_t at = static_cast<off_t>(first * IN_BLOCK_SIZE);
    for (size_t done = 0; done < want;) {
        ssize_t n =
            pread(sp->fd, sp->window.data() + done, want - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            sp->window.clear();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return block <= last;
}

int spill_get(InSpill* spill, int64_t block, unsigned char* bytes) {
    int count = spill_held(spill, block);
    if (count == 0) return 0;
    const unsigned char* kept = spill_slot(spill->batch, spill->batch_first, block);
    if (kept == nullptr) kept = spill_slot(spill->window, spill->window_first, block);
    if (kept == nullptr) {
        // A walk reads ahead in its direction; a jump reads its block alone.
        bool forward = block == spill->last_read + 1, backward = block + 1 == spill->last_read;
        int64_t first = block;
        while (backward && first > 0 && block - first + 1 < SPILL_BATCH_BLOCKS &&
               spill_held(spill, first - 1) > 0 && !spill_in_batch(spill, first - 1))
            first--;
        if (!spill_read_window(spill, first, forward ? SPILL_BATCH_BLOCKS : block - first + 1,
                               block))
            return 0;
        kept = spill_slot(spill->window, spill->window_first, block);
    }
    spill->last_read = block;
    std::memcpy(bytes, kept, static_cast<size_t>(count));
    return count;
}

bool spill_failed(const InSpill* spill) {
    return spill != nullptr && spill->failed;
}

void spill_close(InSpill** spill) {
    if (*spill == nullptr) return;
    if ((*spill)->fd >= 0) close((*spill)->fd);
    delete *spill;
    *spill = nullptr;
}
