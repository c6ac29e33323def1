#pragma once
// Key files: compiled jorpkey files read into the key tables.

// Reads the key file at path into the key tables (the system tables when
// system is 1): 0 read, 1 not read (secure mode, or it cannot be opened),
// -1 unusable.
int keyfile_read(const char* path, int system);
