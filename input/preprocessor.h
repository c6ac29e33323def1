#pragma once
// The input preprocessor: JORPOPEN names a replacement file or delivers the
// data through a pipe; JORPCLOSE cleans up when the file is left.

#include <cstdio>
#include <string>

// Runs JORPOPEN for the stored name. The replacement name ("-" for a pipe,
// whose handle and descriptor are stored in *pipe and *fd), or false when
// the file is read as it is (no preprocessor, it failed or printed nothing,
// or the name cannot be put on a command line).
bool preproc_open(const char* name, int* fd, FILE** pipe, std::string* replacement);
// Closes the pipe (if any) and runs JORPCLOSE with the stored name and the
// replacement.
void preproc_close(const char* replacement, const char* name, FILE* pipe);

// The command line of a user's format: each "%s" takes the next argument
// (the empty text when they run out), "%%" is "%", anything else stays as
// it is. The format never reaches printf.
std::string preproc_command(const char* format, const char* const* args, int count);
