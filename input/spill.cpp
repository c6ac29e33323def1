// Spill files: one per input that spills, the blocks at their own offsets
// (block number times the block size), so the file is as sparse as the
// input is still in memory; a count per block says what the file holds.
// The block cache (input/buffer.cpp) decides what leaves memory and when.
#include "input/spill.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/environment.h"
#include "base/os_services.h"
#include "input/buffer.h"
#include "terminal/output.h"

struct InSpill {
    int fd = -1;
    bool failed = false;
    // Bytes kept per block number; 0 for none.
    std::vector<uint16_t> held;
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

int spill_put(InSpill** spill, int64_t block, const unsigned char* bytes, int count) {
    if (*spill == nullptr) *spill = new InSpill;
    InSpill* sp = *spill;
    if (sp->failed) return 1;
    if (sp->fd < 0 && spill_make(sp) != 0) return 1;
    // A block that came back from the file unchanged is there already.
    if (spill_held(sp, block) == count) return 0;
    if (spill_write_at(sp->fd, bytes, count, static_cast<off_t>(block * IN_BLOCK_SIZE)) != 0)
        return spill_fail(sp, spill_dir());
    if (static_cast<uint64_t>(block) >= sp->held.size())
        sp->held.resize(static_cast<size_t>(block) + 1, 0);
    sp->held[static_cast<size_t>(block)] = static_cast<uint16_t>(count);
    return 0;
}

int spill_held(const InSpill* spill, int64_t block) {
    if (spill == nullptr || block < 0 || static_cast<uint64_t>(block) >= spill->held.size())
        return 0;
    return spill->held[static_cast<size_t>(block)];
}

int spill_get(const InSpill* spill, int64_t block, unsigned char* bytes) {
    int count = spill_held(spill, block);
    off_t at = static_cast<off_t>(block * IN_BLOCK_SIZE);
    for (int done = 0; done < count;) {
        ssize_t n = pread(spill->fd, bytes + done, static_cast<size_t>(count - done), at + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        done += static_cast<int>(n);
    }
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
