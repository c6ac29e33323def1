#pragma once
// The spill file of an input that cannot be read again (a pipe): blocks
// that leave memory once the pipe's memory budget is used up are kept in an
// unlinked temporary file and come back from it on demand, so that the
// whole input stays reachable while memory stays bounded.

#include <cstddef>
#include <cstdint>

struct InSpill;

// Keeps count bytes (at most a block) of block number block, making the
// file on first use in TMPDIR (else /tmp). Consecutive blocks are written
// together, a few at a time. 0 done; 1 when the file cannot be made or
// written: the spill is then given up, and the first failure is reported
// (later calls fail at once, silently). Blocks kept but not yet written
// when a write fails stay reachable in memory.
int spill_put(InSpill** spill, int64_t block, const unsigned char* bytes, int count);
// Moves at most count bytes of the pipe fd, the input's bytes from position
// at on, straight into the file, the kernel copying them without passing
// them through jorp; the blocks they fill count as kept. Only where the
// file already holds the bytes of at's block before it. The count moved, 0
// at the pipe's end, READ_INTERRUPTED, or -1 when the file cannot take
// them so (then and from then on the caller reads them instead, and a put
// reports what is wrong with the file).
long spill_splice(InSpill** spill, int fd, int64_t at, size_t count);
// The count of bytes kept of block (0 when none).
int spill_held(const InSpill* spill, int64_t block);
// Reads the bytes kept of block into bytes: their count, 0 when none are
// kept or they cannot be read back.
int spill_get(InSpill* spill, int64_t block, unsigned char* bytes);
// Whether a put failed: nothing more goes to the file.
bool spill_failed(const InSpill* spill);
// Closing frees the file's space: it has no name from the start, so it is
// also gone when jorp ends any other way.
void spill_close(InSpill** spill);
