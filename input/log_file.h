#pragma once
// The log file: a copy of piped input (-o, -O).

#include <cstddef>
#include <string>

// The open log file, -1 when none.
extern int log_fd;
// The log file's name as stored (quoted), empty when none; -O also sets
// log_force_overwrite.
extern std::string log_name;
extern int log_force_overwrite;

// Opens the log for the current input when it is a pipe, asking before an
// existing file is replaced. Nothing in secure mode.
void logfile_open(const char* name);
// Appends bytes of the input to the log file. The first failed or short
// write reports "Warning: log file is incomplete" and ends logging.
// 0 when written, 1 otherwise (also when no log file is open).
int log_write(const void* bytes, size_t count);
// Closes the log file and forgets its name.
void log_close();
void log_init();
