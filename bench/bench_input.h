#pragma once
// Shared by the benchmark programs: the modules that reading a file needs,
// set up as at start-up (ASCII, 80 columns, default buffers), and the file
// opened as the current input.

#include "base/types.h"

// The file's length, or NO_POS when it cannot be opened (reported). "-"
// attaches standard input as a pipe, whose length is NO_POS until read.
FilePos bench_open_input(const char* path);
