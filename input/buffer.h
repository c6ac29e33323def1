#pragma once
// The block cache through which every byte of input is read: 8192-byte
// blocks in 64 hash chains with a recency list, per input file.

#include <cstddef>

#include "core/types.h"

constexpr int IN_BLOCK_SIZE = 8192;
constexpr int IN_HASH_SIZE = 64;

constexpr int IN_SEEKABLE = 1;
constexpr int IN_STDIN = 2;
constexpr int IN_PIPE = 4;
constexpr int IN_HELP = 8;

// Length of the built-in help text, the input of IN_HELP.
extern const FilePos IN_HELP_LENGTH;

struct InputState;

extern int follow_active;
extern int log_fd;

void ch_ungetchar(int byte);
void in_attach(int fd, int flags);
void in_close();
int in_get();
int in_forw_get();
int in_back_get();
int in_seek(FilePos pos);
int in_seek_first();
int in_seek_end();
FilePos in_tell();
FilePos in_length();
int in_flags();
void in_set_max_blocks(int kilobytes);
void log_sync();
void log_end();
FilePos file_size(int fd);
int in_can_seek(int fd);

// Copies every remaining byte of the current input to descriptor out,
// unchanged, in large writes. 0 on success, 1 when a write failed.
int in_copy_rest(int out);

void in_init();
