#pragma once
// Key files: compiled jorpkey files read into the key tables, and the
// places where jorp looks for them at start-up.

// Reads the key file named path (as the user gave it, not shell-quoted)
// into the key tables, its variables into the system layer when system is
// 1: 0 read, 1 not read (secure mode, or it cannot be opened), -1 unusable
// (the tables added before the fault stay).
int keyfile_read(const char* path, int system);

// Reads the file that variable names (when it is set and not empty), else
// default_name (for the user file: that name in $HOME, when it is there);
// an unusable file is reported once.
void keyfile_try(const char* variable, const char* default_name, int system);

// The system key files under prefix (the installation prefix), then the
// user key file, so that each is consulted before the ones read earlier.
void keyfile_startup(const char* prefix);

// Forgets the files read; for keytab_init's fresh tables, which no longer
// point into them.
void keyfile_init();
