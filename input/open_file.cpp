// Opening files. Being written: nothing opens yet.
#include "input/open_file.h"

// Holds the opening state: the device and inode that in_name_replaced compares against, and the
// log settings. The open and reopen calls return fixed results: 1 for those that name a target, 0
// from open_entry and copy_to_output, and nullptr from hold_current.
int just_opened = 0;
long opened_dev = 0;
long opened_ino = 0;
std::string log_name;
int log_force_overwrite = 0;

void open_init() {}
int open_entry(FileEntry*) { return 0; }
int open_by_name(const char*) { return 1; }
int open_next_file(int) { return 1; }
int open_prev_file(int) { return 1; }
int open_first_file() { return 1; }
int open_last_file() { return 1; }
int open_file_at_index(int) { return 1; }
int open_standard_input() { return 1; }
int open_name_list(const char*) { return 1; }
void reopen_current() {}
void recover_after_failure(FileEntry*) {}
void close_current() {}
FileEntry* hold_current() { return nullptr; }
void release_entry(FileEntry*) {}
int copy_to_output() { return 0; }
void logfile_open(const char*) {}
