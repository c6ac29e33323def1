#pragma once
// jorp's spill files as a test sees them from outside: files in TMPDIR
// named jorp-… that have no name any more but are still held open.

#include <sys/types.h>

#include <string>
#include <vector>

// Names in dir, "." and ".." aside; -1 when it cannot be read.
int dir_entries(const std::string& dir);
// The /proc/PID/fd links of pid's descriptors open on such files of dir.
std::vector<std::string> unlinked_files_open(pid_t pid, const std::string& dir);
// What pid has taken from its input so far: what it read, and what its
// spill files in dir hold, where a pipe's bytes also go without a read.
long long process_input_bytes(pid_t pid, const std::string& dir);
