// Input preprocessor. Being written: files are read as they are.
#include "input/preprocessor.h"

bool preproc_open(const char*, int*, FILE**, std::string*) { return false; }
void preproc_close(const char*, const char*, FILE*) {}
