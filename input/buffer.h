#pragma once
// The block cache through which every byte of input is read: 8192-byte
// blocks in a recency list, found through an index by block number, per
// input file.

#include <cstddef>
#include <cstdint>

#include <string>

#include "base/types.h"

constexpr int IN_BLOCK_SIZE = 8192;

constexpr int IN_SEEKABLE = 1;
constexpr int IN_STDIN = 2;
constexpr int IN_PIPE = 4;
constexpr int IN_HELP = 8;

struct InputState;

extern int follow_active;
// Device and inode of the file the current input was opened from (0 when
// none), against which --follow-name finds a replaced file.
extern long opened_dev;
extern long opened_ino;

void ch_ungetchar(int byte);
void in_attach(int fd, int flags);
void in_close();
// Forgets what a seekable input's blocks hold (the file may have changed),
// and asks for its length again.
void in_discard();
// Whether a seekable input's file is now shorter than the length known: it
// was rewritten, and what was read of it is stale.
int in_shrunk();
// With --follow-name, whether the current input's name now denotes another
// file than the one opened (renamed away and replaced, as log rotation
// does): the name is to be opened again.
bool in_name_replaced();
int in_get();
int in_forw_get();
int in_back_get();
// Shown each stretch of the line that in_line_start passes, from the
// highest down: bytes[0, n) are the input from base.
using InSpanSeen = void (*)(const unsigned char* bytes, size_t n, FilePos base);
// Start of the line that holds the byte before pos: just after the newline
// before it, or where the reachable input starts. The input is left there.
// NO_POS when pos cannot be reached or Ctrl-C is pending.
FilePos in_line_start(FilePos pos, InSpanSeen seen = nullptr);
// The bytes buffered from the current position to the end of what its
// block holds (at least one; read first if need be), and the position moved
// past them: a scan without a call per byte. The pointer is valid until the
// next call into the cache. Count, or END_OF_INPUT with the position kept.
long in_forw_span(const unsigned char** bytes);
int in_seek(FilePos pos);
// Reads the input on to its end, a pipe in large reads. The position is
// left after the last byte read, also when Ctrl-C broke the reading off.
void in_read_to_end();
// Up to count bytes of a file on disk from pos, read past the block cache
// (a count of lines reads far more than the cache holds, and would only
// push the screen's blocks out of it); 0 at its end. -1 when the input is
// not a file that can be read at any place, or the read failed.
long in_read_file_at(FilePos pos, unsigned char* bytes, size_t count);
int in_seek_first();
int in_seek_end();
FilePos in_tell();
FilePos in_length();
int in_flags();
void in_set_max_blocks(int kilobytes);
// The memory a pipe's blocks may take before the least recently used go to
// a temporary file (see input/spill.h); 0 keeps them all in memory.
void in_set_spill_budget(int64_t bytes);
void log_sync();
void log_end();
FilePos file_size(int fd);
// A command that moves forward may wait for data again: after Ctrl-C broke
// off a wait, reads take only what has arrived until this is called.
void in_allow_wait();
// Whether Ctrl-C came since a command last asked for more: nothing more is
// read or computed unasked then.
bool in_reads_held();
int in_can_seek(int fd);

// Copies every remaining byte of the current input to descriptor out,
// unchanged, in large writes; what is not buffered yet is read straight
// through one reusable buffer, so memory stays bounded whatever the size.
// 0 on success, 1 when a write failed (errno tells why; not reported).
int in_copy_rest(int out);

// The text of the help input (IN_HELP), handed over by start-up.
void in_set_help_text(const char* text, FilePos length);
// The message shown while a followed input waits for data.
using InWaitText = std::string (*)();
void in_set_wait_text(InWaitText text);

// Index entries looked at to find blocks since in_init: the work of a
// look-up, which must not grow with the number of blocks kept.
long in_lookup_steps();
// Pages of the current input's index that exist now: the memory of the
// index, which follows the blocks kept, not the input's size.
long in_index_pages();
// Blocks the current input holds in memory.
long in_blocks_in_memory();
// Reads of the inputs' descriptors into the cache since in_init: the
// measure of how often the cache went to the input.
long in_read_count();
// Bytes of pipes moved straight to their spill files since in_init, never
// copied through the cache.
FilePos in_spliced_bytes();

void in_init();
