#pragma once
// What the files of the command line share: cmdline.cpp keeps the text and
// its picture on the bottom row, cmdline_keys.cpp turns keys into editing
// actions, cmdline_complete.cpp completes file names. Offsets are bytes of
// the text; columns are screen columns of the bottom row.

int cmdline_flags();
// The text's length in bytes.
int cmdline_used();
// Offsets of the character after and before the one at pos.
int cmdline_next(int pos);
int cmdline_prev(int pos);
bool cmdline_blank_at(int pos);

void cmdline_left();
void cmdline_right();
void cmdline_home();
void cmdline_redraw_from();
// The line shown again from its first character.
void cmdline_show_from_start();
// CMDLINE_OK, or CMDLINE_ERROR (bell) when the bytes do not fit.
int cmdline_insert(const char* bytes, int count);
int cmdline_erase_back();
int cmdline_delete_here();
int cmdline_kill();
// The whole text replaced (history recall), cut at a character boundary
// when it is too long; the cursor ends after it.
void cmdline_replace(const char* text);

// A character half assembled is dropped; cmdline_keys_reset also forgets
// a pending literal-next key.
void cmdline_drop_assembly();
void cmdline_keys_reset();

void cmdline_complete_stop();
// EDIT_COMPLETE_NEXT, EDIT_COMPLETE_PREV or EDIT_EXPAND_NAMES.
void cmdline_complete(int action);
