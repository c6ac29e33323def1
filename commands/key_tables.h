#pragma once
// Key binding tables: the stored entry format, the built-in command and edit
// tables, the four table lists (key files add theirs at start-up), the lookup
// of a typed key sequence, and the variables that key files define.

#include <cstddef>

// Entry format: key bytes, 0, filler (KEY_FILLER, left where a placeholder
// shrank), the action byte, and with ACT_WITH_STRING a 0-terminated string.
constexpr unsigned char KEY_FILLER = 127;
constexpr unsigned char ACT_WITH_STRING = 0x80;
// A special-key placeholder in a stored key: this byte, the special-key
// number, the placeholder's whole length, then padding.
constexpr unsigned char SPECIAL_KEY_MARK = 11;
// The action byte of a variable definition (code 1 with a string).
constexpr int VAR_DEFINED = 1;

// Special-key numbers of the placeholders.
constexpr int SPECIAL_RIGHT = 1;
constexpr int SPECIAL_LEFT = 2;
constexpr int SPECIAL_UP = 3;
constexpr int SPECIAL_DOWN = 4;
constexpr int SPECIAL_PAGE_UP = 5;
constexpr int SPECIAL_PAGE_DOWN = 6;
constexpr int SPECIAL_HOME = 7;
constexpr int SPECIAL_END = 8;
constexpr int SPECIAL_DELETE = 9;
constexpr int SPECIAL_INSERT = 10;
constexpr int SPECIAL_CTRL_LEFT = 11;
constexpr int SPECIAL_CTRL_RIGHT = 12;
constexpr int SPECIAL_CTRL_DELETE = 13;
constexpr int SPECIAL_F1 = 14;
constexpr int SPECIAL_BACK_TAB = 15;
constexpr int SPECIAL_CTRL_BACKSPACE = 16;
constexpr int SPECIAL_CTRL_K = 40;

// Command actions (ActionCode).
constexpr int ACT_LINE_BACK = 2;
constexpr int ACT_PAGE_BACK = 3;
constexpr int ACT_HALF_BACK = 4;
constexpr int ACT_SEARCH_BACK = 5;
constexpr int ACT_NUMBER = 6;
constexpr int ACT_OPTION_SHOW = 7;
constexpr int ACT_EXAMINE = 9;
constexpr int ACT_START_CMD = 10;
constexpr int ACT_REPAINT_FLUSH = 11;
constexpr int ACT_LINE_FORW = 12;
constexpr int ACT_PAGE_FORW = 13;
constexpr int ACT_HALF_FORW = 14;
constexpr int ACT_SEARCH_FORW = 15;
constexpr int ACT_GOTO_END = 16;
constexpr int ACT_GOTO_LINE = 17;
constexpr int ACT_GOTO_MARK = 18;
constexpr int ACT_HELP = 19;
constexpr int ACT_FILE_NEXT = 20;
constexpr int ACT_GOTO_PERCENT = 21;
constexpr int ACT_PREFIX = 22;
constexpr int ACT_FILE_PREV = 23;
constexpr int ACT_QUIT = 24;
constexpr int ACT_REPAINT = 25;
constexpr int ACT_MARK_SET = 26;
constexpr int ACT_SHELL = 27;
constexpr int ACT_FILE_STATUS = 28;
constexpr int ACT_LINE_FORW_FORCE = 29;
constexpr int ACT_LINE_BACK_FORCE = 30;
constexpr int ACT_VERSION = 31;
constexpr int ACT_EDITOR = 32;
constexpr int ACT_WINDOW_FORW = 33;
constexpr int ACT_WINDOW_BACK = 34;
constexpr int ACT_BRACKET_FORW = 35;
constexpr int ACT_BRACKET_BACK = 36;
constexpr int ACT_PIPE = 37;
constexpr int ACT_FILE_INDEX = 38;
constexpr int ACT_HILITE_TOGGLE = 39;
constexpr int ACT_PAGE_FORW_FORCE = 40;
constexpr int ACT_SHIFT_LEFT = 41;
constexpr int ACT_SHIFT_RIGHT = 42;
constexpr int ACT_SEARCH_AGAIN = 43;
constexpr int ACT_SEARCH_AGAIN_ALL = 44;
constexpr int ACT_SEARCH_REVERSE = 45;
constexpr int ACT_SEARCH_REVERSE_ALL = 46;
constexpr int ACT_OPTION_TOGGLE = 47;
constexpr int ACT_FOLLOW = 50;
constexpr int ACT_GOTO_BYTE = 51;
constexpr int ACT_FILE_REMOVE = 52;
constexpr int ACT_TAG_NEXT = 53;
constexpr int ACT_TAG_PREV = 54;
constexpr int ACT_FILTER = 55;
// No binding; as a stored code: not bound here, ask the next table.
constexpr int ACT_INVALID = 100;
// Bound to nothing: the key is accepted and ignored.
constexpr int ACT_NONE = 101;
// Stored only: the key is unbound, whatever the lower tables say.
constexpr int ACT_DISABLED = 102;
// Stored only: ends every lookup that reaches it.
constexpr int ACT_STOP = 103;

// Line-editing actions (EditAction).
constexpr int EDIT_RUBOUT = 1;
constexpr int EDIT_KILL_LINE = 2;
constexpr int EDIT_CURSOR_RIGHT = 3;
constexpr int EDIT_CURSOR_LEFT = 4;
constexpr int EDIT_WORD_LEFT = 5;
constexpr int EDIT_WORD_RIGHT = 6;
constexpr int EDIT_INSERT_KEY = 7;
constexpr int EDIT_DELETE_HERE = 8;
constexpr int EDIT_LINE_START = 9;
constexpr int EDIT_LINE_END = 10;
constexpr int EDIT_RUBOUT_WORD = 11;
constexpr int EDIT_DELETE_WORD = 12;
constexpr int EDIT_HISTORY_BACK = 13;
constexpr int EDIT_HISTORY_FORW = 14;
constexpr int EDIT_EXPAND_NAMES = 15;
constexpr int EDIT_COMPLETE_NEXT = 17;
constexpr int EDIT_COMPLETE_PREV = 18;
constexpr int EDIT_LITERAL_NEXT = 19;
constexpr int EDIT_ABORT_LINE = 20;

// Flags of edit_key_action.
constexpr int EDITKEY_PEEK = 1;
constexpr int EDITKEY_NO_HISTORY = 2;
constexpr int EDITKEY_NO_COMPLETE = 4;
constexpr int EDITKEY_NO_CURSOR = 8;

// The four lists; each is consulted newest table first.
enum KeyTableList { KEYTAB_COMMANDS, KEYTAB_EDIT, KEYTAB_USER_VARS, KEYTAB_SYSTEM_VARS };

// The bytes the keyboard delivers for a special-key number, or null.
const unsigned char* special_key_bytes(int number);

// Adds the entries in bytes (rewritten in place once: placeholders become
// the keys' bytes; the bytes must live for the rest of the run) as the
// newest table of list. An entry that does not lie wholly inside the bytes
// ends the table there. 0, or -1 when no memory is left.
int keytab_add(KeyTableList list, unsigned char* bytes, size_t length);

// The action of typed (a 0-terminated key sequence) in list; *string is set
// to the entry's string or null. ACT_PREFIX when typed begins a longer key.
int keytab_lookup(KeyTableList list, const unsigned char* typed, const unsigned char** string);

// The editing action of the key c and the keys that follow it (read with
// next_key, so c may be KEY_SPECIAL_LEAD): an EDIT_ code, ACT_INVALID or
// ACT_NONE. Keys read past c are pushed back when the result is invalid or
// when peeking; a valid entry's string is pushed back otherwise.
int edit_key_action(int c, int flags);

// The values key files give variables (null when they give none):
// keytab_init makes them the layers that env_var_value asks before and
// after the process environment.
const char* keytab_user_var(const char* name);
const char* keytab_system_var(const char* name);

// The built-in table of list (KEYTAB_COMMANDS or KEYTAB_EDIT) in its stored
// form, as jorpkey writes it: placeholders not yet rewritten.
const unsigned char* keytab_builtin(KeyTableList list, size_t* length);

// The four lists emptied, the built-in tables added afresh, and the
// variable layers registered.
void keytab_init();
