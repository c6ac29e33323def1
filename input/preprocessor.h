#pragma once
// The input preprocessor: JORPOPEN names a replacement file or delivers the
// data through a pipe; JORPCLOSE cleans up when the file is left.

#include <cstdio>
#include <string>

// The replacement name ("-" for a pipe, whose handle and descriptor are
// stored), or false when the file is read as it is.
bool preproc_open(const char* name, int* fd, FILE** pipe, std::string* replacement);
void preproc_close(const char* replacement, const char* name, FILE* pipe);
