// Block cache. Being written: no input is read yet.
#include "input/buffer.h"

int follow_active = 0;
int log_fd = -1;

void in_init() {}
void ch_ungetchar(int) {}
void in_attach(int, int) {}
void in_close() {}
int in_get() { return END_OF_INPUT; }
int in_forw_get() { return END_OF_INPUT; }
int in_back_get() { return END_OF_INPUT; }
int in_seek(FilePos) { return 1; }
int in_seek_first() { return 1; }
int in_seek_end() { return 1; }
FilePos in_tell() { return NO_POS; }
FilePos in_length() { return NO_POS; }
int in_flags() { return 0; }
void in_set_max_blocks(int) {}
void log_sync() {}
void log_end() {}
FilePos file_size(int) { return 0; }
int in_can_seek(int) { return 0; }
int in_copy_rest(int) { return 0; }
