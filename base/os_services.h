#pragma once
// Services between jorp and the operating system: the read that Ctrl-C can
// break off, the clock, error texts and the two percentage computations.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "base/types.h"

extern volatile int read_in_progress;

using OsHook = void (*)();
// Runs before every wait for data, so that what the program has written
// reaches the screen before it blocks (the output layer flushes there).
void os_set_before_wait(OsHook hook);
// The descriptor whose empty reads are counted (the keyboard): more than
// 20 in a row end the program with status 1. -1 counts none.
void os_count_empty_reads_of(int fd);

// Bytes read (0 at end of file), -1 on error, or READ_INTERRUPTED.
long read_with_interrupt(int fd, void* buffer, size_t length);
// The same for bytes of the pipe fd moved by the kernel straight into the
// file to_fd at to_offset, never through jorp's memory.
long splice_with_interrupt(int fd, int to_fd, int64_t to_offset, size_t length);

// For signal handlers: leaves the wait of a read in progress at once; a
// read that is about to wait does not begin it.
void read_break_off();

time_t time_now();

// "name: error text" for the last system error.
std::string system_error_text(const char* name);

int percent_of(FilePos part, FilePos whole);
FilePos pos_at_percent(FilePos length, int percent, long fraction);

void os_init();
