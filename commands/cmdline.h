#pragma once
// The command line: the text typed after a command key that needs more
// (a pattern, file names, a shell command, a number, an option value, the
// keys of a longer binding), edited on the bottom row with cursor and word
// movement, deletion, history recall and file-name completion.
//
// A caller starts a line with cmdline_reset, cmdline_reset_column,
// cmdline_put_prompt and cmdline_set_history, feeds it one key at a time
// with cmdline_key (RETURN is the caller's: the line is then finished),
// reads cmdline_text when it runs the command, and calls cmdline_accept to
// record the line in its history.

struct HistoryList;

constexpr int CMDLINE_BUFFER_SIZE = 512;
constexpr int CMDLINE_MAX_TEXT = 510;

// Results of cmdline_key.
constexpr int CMDLINE_OK = 0;
// The command is abandoned (the line was erased past its start, or aborted).
constexpr int CMDLINE_QUIT = 1;
// The key was refused; the bell has rung and the line is unchanged.
constexpr int CMDLINE_ERROR = 2;

// Flags of a line, set with cmdline_set_history.
// Erasing the last character abandons the command (a number).
constexpr int CMDLINE_QUIT_ON_ERASE = 1;
// No key is an editing key: each is added to the line as typed (the keys
// of a binding that is still being typed).
constexpr int CMDLINE_KEYS_AS_TEXT = 2;

// Empty text, cursor at the start; the prompt width stays.
void cmdline_reset();
// Forgets the prompt: the line starts in column 0.
void cmdline_reset_column();
// Writes the prompt at the cursor; the line's text starts after it.
void cmdline_put_prompt(const char* text);
// The history list that the line recalls from and is recorded in (null
// for none), and the line's flags.
void cmdline_set_history(HistoryList* list, int flags);
// Records the finished line in its history list.
void cmdline_accept();
// Handles one key as next_key returned it (a byte or KEY_SPECIAL_LEAD;
// editing keys may read the keys that follow with next_key).
int cmdline_key(int key);

const char* cmdline_text();
// Characters on the line (a UTF-8 character counts once).
int cmdline_length();
// Byte offset of the cursor in the text.
int cmdline_cursor();
// Screen column of the cursor, prompt included, 0-based.
int cmdline_cursor_column();
// Writes the prompt and the line again on the bottom row, as after a size
// change; the cursor stays on its character.
void cmdline_redraw();
// Byte offset of the first character shown after the prompt.
int cmdline_first_shown();

void cmdline_init();
