/*
 * Builds the expected contents of the command and line-editing key tables as lists of typed byte
 * sequences. Each sequence is paired with an action constant and an optional string. Special keys
 * are two-byte strings: the lead byte 0xE0, then one code byte. ESC-prefixed and multi-key
 * sequences are made by concatenating these constants with plain characters or ctrl(). Each list
 * is a function-local static vector, built on the first call and returned by const reference, so
 * every caller shares one unchangeable copy. Many keys lead to the same action, and one key may
 * carry different actions in the two lists.
 */
#pragma once
// Every binding of jorp's built-in tables as a person types it (special keys
// as the keyboard delivers them), for the tests of the tables themselves
// and of key files that must bind the same.

#include <string>
#include <vector>

#include "commands/key_tables.h"

// The single escape byte, 27. Rows such as ESC + "v" are two-byte sequences in which ESC acts only
// as a prefix: neither list binds ESC by itself.
inline const std::string ESC = "\x1b";
// Every special key has the same lead byte followed by one code byte. So UP + "x" would be three
// bytes, and a lookup has to read both bytes before it knows the key.
inline const std::string UP = "\xE0\x48", DOWN = "\xE0\x50", LEFT = "\xE0\x4B", RIGHT = "\xE0\x4D";
inline const std::string PAGE_UP = "\xE0\x49", PAGE_DOWN = "\xE0\x51", HOME = "\xE0\x47",
                         END = "\xE0\x4F";
inline const std::string DELETE = "\xE0\x53", INSERT = "\xE0\x52", CTRL_LEFT = "\xE0\x73",
                         CTRL_RIGHT = "\xE0\x74";
// BACK_TAB is built with an explicit length of 2, so the string holds exactly the lead byte and
// 0x0F.
inline const std::string CTRL_DELETE = "\xE0\x93", F1 = "\xE0\x3B",
                         BACK_TAB = std::string("\xE0\x0F", 2);
// This is one plain byte, 127, not a special key, so it carries no lead byte.
inline const std::string CTRL_BACKSPACE = "\x7f";

// Turns a letter into its control byte by subtracting 64. For example, ctrl('E') is 69 - 64 = 5,
// ctrl('I') gives 9 (the tab byte) and ctrl('H') gives 8 (backspace). Only '@' to '_' give control
// bytes: a lowercase 'e' would give 37, which is '%', so callers pass uppercase letters.
inline std::string ctrl(char c) {
    return std::string(1, static_cast<char>(c - 64));
}

// One expected row of a key table: the bytes a person types, the action they lead to, and any text
// the table stores with that action.
struct Binding {
    // The whole sequence, which may span several keys, as in ":f", "ZZ" or ctrl('X') + ctrl('X').
    std::string keys;
    // An ACT_ constant in the command list and an EDIT_ constant in the edit list.
    int action;
    // Null for most rows. Otherwise it holds the text the action takes: a bracket pair such as
    // "{}", "*" for the ESC-slash searches, or an option letter "t" or "o".
    const char* string;
};

inline const std::vector<Binding>& default_command_bindings() {
    // ':' has no row of its own, so it stays a prefix of ":f", ":e", ":n" and the other colon
    // commands. All ten digits and "." map to ACT_NUMBER.
    static const std::vector<Binding> bindings = {
        {"\r", ACT_LINE_FORW, nullptr},
        {"\n", ACT_LINE_FORW, nullptr},
        {"e", ACT_LINE_FORW, nullptr},
        {"j", ACT_LINE_FORW, nullptr},
        {DOWN, ACT_LINE_FORW, nullptr},
        {ctrl('E'), ACT_LINE_FORW, nullptr},
        {ctrl('N'), ACT_LINE_FORW, nullptr},
        {"k", ACT_LINE_BACK, nullptr},
        {"y", ACT_LINE_BACK, nullptr},
        {ctrl('Y'), ACT_LINE_BACK, nullptr},
        {ctrl('K'), ACT_LINE_BACK, nullptr},
        {ctrl('P'), ACT_LINE_BACK, nullptr},
        {UP, ACT_LINE_BACK, nullptr},
        {"J", ACT_LINE_FORW_FORCE, nullptr},
        {"K", ACT_LINE_BACK_FORCE, nullptr},
        {"Y", ACT_LINE_BACK_FORCE, nullptr},
        {"d", ACT_HALF_FORW, nullptr},
        {ctrl('D'), ACT_HALF_FORW, nullptr},
        {"u", ACT_HALF_BACK, nullptr},
        {ctrl('U'), ACT_HALF_BACK, nullptr},
        {" ", ACT_PAGE_FORW, nullptr},
        {"f", ACT_PAGE_FORW, nullptr},
        {ctrl('F'), ACT_PAGE_FORW, nullptr},
        {ctrl('V'), ACT_PAGE_FORW, nullptr},
        {PAGE_DOWN, ACT_PAGE_FORW, nullptr},
        {"b", ACT_PAGE_BACK, nullptr},
        {ctrl('B'), ACT_PAGE_BACK, nullptr},
        {ESC + "v", ACT_PAGE_BACK, nullptr},
        {PAGE_UP, ACT_PAGE_BACK, nullptr},
        {"z", ACT_WINDOW_FORW, nullptr},
        {"w", ACT_WINDOW_BACK, nullptr},
        {ESC + " ", ACT_PAGE_FORW_FORCE, nullptr},
        {"F", ACT_FOLLOW, nullptr},
        {"R", ACT_REPAINT_FLUSH, nullptr},
        {"r", ACT_REPAINT, nullptr},
        {ctrl('R'), ACT_REPAINT, nullptr},
        {ctrl('L'), ACT_REPAINT, nullptr},
        {ESC + "u", ACT_HILITE_TOGGLE, nullptr},
        {"g", ACT_GOTO_LINE, nullptr},
        {HOME, ACT_GOTO_LINE, nullptr},
        {"<", ACT_GOTO_LINE, nullptr},
        {ESC + "<", ACT_GOTO_LINE, nullptr},
        {"p", ACT_GOTO_PERCENT, nullptr},
        {"%", ACT_GOTO_PERCENT, nullptr},
        {ESC + "[", ACT_SHIFT_LEFT, nullptr},
        {ESC + "]", ACT_SHIFT_RIGHT, nullptr},
        {ESC + "(", ACT_SHIFT_LEFT, nullptr},
        {ESC + ")", ACT_SHIFT_RIGHT, nullptr},
        {RIGHT, ACT_SHIFT_RIGHT, nullptr},
        {LEFT, ACT_SHIFT_LEFT, nullptr},
        {"{", ACT_BRACKET_FORW, "{}"},
        {"}", ACT_BRACKET_BACK, "{}"},
        {"(", ACT_BRACKET_FORW, "()"},
        {")", ACT_BRACKET_BACK, "()"},
        {"[", ACT_BRACKET_FORW, "[]"},
        {"]", ACT_BRACKET_BACK, "[]"},
        {ESC + ctrl('F'), ACT_BRACKET_FORW, nullptr},
        {ESC + ctrl('B'), ACT_BRACKET_BACK, nullptr},
        {"G", ACT_GOTO_END, nullptr},
        {ESC + ">", ACT_GOTO_END, nullptr},
        {">", ACT_GOTO_END, nullptr},
        {END, ACT_GOTO_END, nullptr},
        {"P", ACT_GOTO_BYTE, nullptr},
        {"0", ACT_NUMBER, nullptr},
        {"1", ACT_NUMBER, nullptr},
        {"2", ACT_NUMBER, nullptr},
        {"3", ACT_NUMBER, nullptr},
        {"4", ACT_NUMBER, nullptr},
        {"5", ACT_NUMBER, nullptr},
        {"6", ACT_NUMBER, nullptr},
        {"7", ACT_NUMBER, nullptr},
        {"8", ACT_NUMBER, nullptr},
        {"9", ACT_NUMBER, nullptr},
        {".", ACT_NUMBER, nullptr},
        {"=", ACT_FILE_STATUS, nullptr},
        {ctrl('G'), ACT_FILE_STATUS, nullptr},
        {":f", ACT_FILE_STATUS, nullptr},
        {"/", ACT_SEARCH_FORW, nullptr},
        {"?", ACT_SEARCH_BACK, nullptr},
        {ESC + "/", ACT_SEARCH_FORW, "*"},
        {ESC + "?", ACT_SEARCH_BACK, "*"},
        {"n", ACT_SEARCH_AGAIN, nullptr},
        {ESC + "n", ACT_SEARCH_AGAIN_ALL, nullptr},
        {"N", ACT_SEARCH_REVERSE, nullptr},
        {ESC + "N", ACT_SEARCH_REVERSE_ALL, nullptr},
        {"&", ACT_FILTER, nullptr},
        {"m", ACT_MARK_SET, nullptr},
        {"'", ACT_GOTO_MARK, nullptr},
        {ctrl('X') + ctrl('X'), ACT_GOTO_MARK, nullptr},
        {"E", ACT_EXAMINE, nullptr},
        {":e", ACT_EXAMINE, nullptr},
        {ctrl('X') + ctrl('V'), ACT_EXAMINE, nullptr},
        {":n", ACT_FILE_NEXT, nullptr},
        {":p", ACT_FILE_PREV, nullptr},
        {"t", ACT_TAG_NEXT, nullptr},
        {"T", ACT_TAG_PREV, nullptr},
        {":x", ACT_FILE_INDEX, nullptr},
        {":d", ACT_FILE_REMOVE, nullptr},
        {"-", ACT_OPTION_TOGGLE, nullptr},
        {":t", ACT_OPTION_TOGGLE, "t"},
        {"s", ACT_OPTION_TOGGLE, "o"},
        {"_", ACT_OPTION_SHOW, nullptr},
        {"|", ACT_PIPE, nullptr},
        {"v", ACT_EDITOR, nullptr},
        {"!", ACT_SHELL, nullptr},
        {"+", ACT_START_CMD, nullptr},
        {"H", ACT_HELP, nullptr},
        {"h", ACT_HELP, nullptr},
        {F1, ACT_HELP, nullptr},
        {"V", ACT_VERSION, nullptr},
        {"q", ACT_QUIT, nullptr},
        {"Q", ACT_QUIT, nullptr},
        {":q", ACT_QUIT, nullptr},
        {":Q", ACT_QUIT, nullptr},
        {"ZZ", ACT_QUIT, nullptr},
    };
    return bindings;
}

inline const std::vector<Binding>& default_edit_bindings() {
    // Built once, like the command list. Some keys mean something else here: ctrl('L') expands
    // names instead of repainting, and UP and DOWN walk the history instead of moving by lines.
    // ESC + LEFT, ESC + RIGHT and ESC + DELETE are three-byte sequences.
    static const std::vector<Binding> bindings = {
        {ctrl('I'), EDIT_COMPLETE_NEXT, nullptr},    {ctrl('O'), EDIT_COMPLETE_PREV, nullptr},
        {BACK_TAB, EDIT_COMPLETE_PREV, nullptr},     {ESC + ctrl('I'), EDIT_COMPLETE_PREV, nullptr},
        {ctrl('L'), EDIT_EXPAND_NAMES, nullptr},     {ctrl('V'), EDIT_LITERAL_NEXT, nullptr},
        {ctrl('A'), EDIT_LITERAL_NEXT, nullptr},     {ESC + "l", EDIT_CURSOR_RIGHT, nullptr},
        {RIGHT, EDIT_CURSOR_RIGHT, nullptr},         {ESC + "h", EDIT_CURSOR_LEFT, nullptr},
        {LEFT, EDIT_CURSOR_LEFT, nullptr},           {ESC + "b", EDIT_WORD_LEFT, nullptr},
        {ESC + LEFT, EDIT_WORD_LEFT, nullptr},       {CTRL_LEFT, EDIT_WORD_LEFT, nullptr},
        {ESC + "w", EDIT_WORD_RIGHT, nullptr},       {ESC + RIGHT, EDIT_WORD_RIGHT, nullptr},
        {CTRL_RIGHT, EDIT_WORD_RIGHT, nullptr},      {ESC + "i", EDIT_INSERT_KEY, nullptr},
        {INSERT, EDIT_INSERT_KEY, nullptr},          {ESC + "x", EDIT_DELETE_HERE, nullptr},
        {DELETE, EDIT_DELETE_HERE, nullptr},         {ESC + "X", EDIT_DELETE_WORD, nullptr},
        {ESC + DELETE, EDIT_DELETE_WORD, nullptr},   {CTRL_DELETE, EDIT_DELETE_WORD, nullptr},
        {CTRL_BACKSPACE, EDIT_RUBOUT_WORD, nullptr}, {ESC + ctrl('H'), EDIT_RUBOUT_WORD, nullptr},
        {ESC + "0", EDIT_LINE_START, nullptr},       {HOME, EDIT_LINE_START, nullptr},
        {ESC + "$", EDIT_LINE_END, nullptr},         {END, EDIT_LINE_END, nullptr},
        {ESC + "k", EDIT_HISTORY_BACK, nullptr},     {UP, EDIT_HISTORY_BACK, nullptr},
        {ESC + "j", EDIT_HISTORY_FORW, nullptr},     {DOWN, EDIT_HISTORY_FORW, nullptr},
        {ctrl('G'), EDIT_ABORT_LINE, nullptr},
    };
    return bindings;
}
