// Keys on the command line: UTF-8 characters assembled from their bytes,
// the literal-next key, special keys (the 224 the keyboard marks, then a
// scan code), and the editing actions that the edit tables give keys. The
// text and its picture are cmdline.cpp's, completion cmdline_complete.cpp's.
#include "commands/cmdline.h"

#include "commands/cmdline_parts.h"
#include "commands/history.h"
#include "commands/key_tables.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "text/charset.h"

static bool cmdline_literal_next;
static unsigned char cmdline_u8[6];
static int cmdline_u8_have;
static int cmdline_u8_need;

void cmdline_drop_assembly() {
    cmdline_u8_have = cmdline_u8_need = 0;
}

void cmdline_keys_reset() {
    cmdline_drop_assembly();
    cmdline_literal_next = false;
}

static int cmdline_word_left() {
    if (cmdline_cursor() > 0 && cmdline_blank_at(cmdline_prev(cmdline_cursor()))) {
        while (cmdline_cursor() > 0 && cmdline_blank_at(cmdline_prev(cmdline_cursor())))
            cmdline_left();
    }
    while (cmdline_cursor() > 0 && !cmdline_blank_at(cmdline_prev(cmdline_cursor())))
        cmdline_left();
    return CMDLINE_OK;
}

static int cmdline_word_right() {
    while (cmdline_cursor() < cmdline_used() && !cmdline_blank_at(cmdline_cursor()))
        cmdline_right();
    while (cmdline_cursor() < cmdline_used() && cmdline_blank_at(cmdline_cursor()))
        cmdline_right();
    return CMDLINE_OK;
}

// One run only: the blanks before the cursor, or else the word.
static int cmdline_rubout_word() {
    if (cmdline_cursor() == 0) return CMDLINE_OK;
    bool blank = cmdline_blank_at(cmdline_prev(cmdline_cursor()));
    while (cmdline_cursor() > 0 && cmdline_blank_at(cmdline_prev(cmdline_cursor())) == blank)
        cmdline_erase_back();
    return CMDLINE_OK;
}

static int cmdline_delete_word() {
    bool blank = cmdline_cursor() < cmdline_used() && cmdline_blank_at(cmdline_cursor());
    while (cmdline_cursor() < cmdline_used() && cmdline_blank_at(cmdline_cursor()) == blank)
        cmdline_delete_here();
    return CMDLINE_OK;
}

static int cmdline_line_end() {
    while (cmdline_cursor() < cmdline_used())
        cmdline_right();
    return CMDLINE_OK;
}

static int cmdline_recall(int direction) {
    HistoryList* list = history_selected();
    if (!list)
        con_bell();
    else
        cmdline_replace(history_step(list, direction));
    return CMDLINE_OK;
}

static int cmdline_right_action() {
    cmdline_right();
    return CMDLINE_OK;
}
static int cmdline_left_action() {
    cmdline_left();
    return CMDLINE_OK;
}
static int cmdline_nothing() {
    return CMDLINE_OK;
}
static int cmdline_line_start() {
    cmdline_show_from_start();
    return CMDLINE_OK;
}
static int cmdline_history_back() {
    return cmdline_recall(-1);
}
static int cmdline_history_forw() {
    return cmdline_recall(1);
}
static int cmdline_literal() {
    cmdline_literal_next = true;
    return CMDLINE_OK;
}
static int cmdline_abort() {
    cmdline_kill();
    return CMDLINE_QUIT;
}
static int cmdline_complete_next() {
    cmdline_complete(EDIT_COMPLETE_NEXT);
    return CMDLINE_OK;
}
static int cmdline_complete_prev() {
    cmdline_complete(EDIT_COMPLETE_PREV);
    return CMDLINE_OK;
}
static int cmdline_expand() {
    cmdline_complete(EDIT_EXPAND_NAMES);
    return CMDLINE_OK;
}

struct CmdlineAction {
    int code;
    int (*run)();
    bool completes;
};

static const CmdlineAction CMDLINE_ACTIONS[] = {
    {EDIT_RUBOUT, cmdline_erase_back, false},
    {EDIT_KILL_LINE, cmdline_kill, false},
    {EDIT_CURSOR_RIGHT, cmdline_right_action, false},
    {EDIT_CURSOR_LEFT, cmdline_left_action, false},
    {EDIT_WORD_LEFT, cmdline_word_left, false},
    {EDIT_WORD_RIGHT, cmdline_word_right, false},
    {EDIT_INSERT_KEY, cmdline_nothing, false},
    {EDIT_DELETE_HERE, cmdline_delete_here, false},
    {EDIT_LINE_START, cmdline_line_start, false},
    {EDIT_LINE_END, cmdline_line_end, false},
    {EDIT_RUBOUT_WORD, cmdline_rubout_word, false},
    {EDIT_DELETE_WORD, cmdline_delete_word, false},
    {EDIT_HISTORY_BACK, cmdline_history_back, false},
    {EDIT_HISTORY_FORW, cmdline_history_forw, false},
    {EDIT_EXPAND_NAMES, cmdline_expand, true},
    {EDIT_COMPLETE_NEXT, cmdline_complete_next, true},
    {EDIT_COMPLETE_PREV, cmdline_complete_prev, true},
    {EDIT_LITERAL_NEXT, cmdline_literal, false},
    {EDIT_ABORT_LINE, cmdline_abort, false},
};

static const CmdlineAction* cmdline_find_action(int code) {
    for (const CmdlineAction& a : CMDLINE_ACTIONS) {
        if (a.code == code) return &a;
    }
    return nullptr;
}

static int cmdline_edit_flags() {
    HistoryList* list = history_selected();
    if (!list) return EDITKEY_NO_HISTORY;
    return list == search_history ? EDITKEY_NO_COMPLETE : 0;
}

static int cmdline_insert_byte(int key) {
    char byte = static_cast<char>(key);
    return cmdline_insert(&byte, 1);
}

// A byte that is a whole character. A 224 here is a typed character, not
// a special key (those come as KEY_SPECIAL_LEAD): it begins no binding.
static int cmdline_single(int key) {
    if (cmdline_literal_next || (cmdline_flags() & CMDLINE_KEYS_AS_TEXT) || key == 224) {
        cmdline_literal_next = false;
        return cmdline_insert_byte(key);
    }
    int action = edit_key_action(key, cmdline_edit_flags());
    if (action == ACT_NONE) return CMDLINE_OK;
    const CmdlineAction* a = cmdline_find_action(action);
    if (!a || !a->completes) cmdline_complete_stop();
    return a ? a->run() : cmdline_insert_byte(key);
}

// A special key is an editing key or nothing: its 224 and scan code never
// become text, where in UTF-8 mode they would be a broken character.
static int cmdline_special(int key) {
    if (cmdline_u8_have > 0) {
        cmdline_drop_assembly();
        con_bell();
    }
    if (cmdline_flags() & CMDLINE_KEYS_AS_TEXT) return cmdline_insert_byte(key);
    int action = cmdline_literal_next ? ACT_INVALID : edit_key_action(key, cmdline_edit_flags());
    cmdline_literal_next = false;
    if (action == ACT_NONE) return CMDLINE_OK;
    if (const CmdlineAction* a = cmdline_find_action(action)) {
        if (!a->completes) cmdline_complete_stop();
        return a->run();
    }
    // Refused keys were given back: the scan code is the next key.
    if (action == ACT_INVALID) next_key();
    con_bell();
    return CMDLINE_ERROR;
}

// Takes a byte of a UTF-8 character; false when the byte is a one-byte
// character that the caller handles.
static bool cmdline_assemble(int byte, int* result) {
    bool continuation = (byte & 0xC0) == 0x80;
    if (cmdline_u8_have > 0 && continuation) {
        cmdline_u8[cmdline_u8_have++] = static_cast<unsigned char>(byte);
        *result = CMDLINE_OK;
        if (cmdline_u8_have < cmdline_u8_need) return true;
        int count = cmdline_u8_have;
        cmdline_drop_assembly();
        if (!u8_valid(cmdline_u8)) {
            con_bell();
            *result = CMDLINE_ERROR;
            return true;
        }
        cmdline_literal_next = false;
        *result = cmdline_insert(reinterpret_cast<const char*>(cmdline_u8), count);
        return true;
    }
    if (cmdline_u8_have > 0) {
        cmdline_drop_assembly();
        con_bell();
    }
    if (byte < 0x80) return false;
    if (byte >= 0xC0 && byte < 0xFE) {
        cmdline_u8[0] = static_cast<unsigned char>(byte);
        cmdline_u8_have = 1;
        cmdline_u8_need = u8_length(byte);
        *result = CMDLINE_OK;
        return true;
    }
    con_bell();
    *result = CMDLINE_ERROR;
    return true;
}

int cmdline_key(int key) {
    if (key == KEY_SPECIAL_LEAD) return cmdline_special(key);
    // A NUL would end the text early; no key gives one.
    if (key <= 0 || key > 255) {
        cmdline_literal_next = false;
        con_bell();
        return CMDLINE_ERROR;
    }
    int result;
    if (cs_utf8_active && cmdline_assemble(key, &result)) return result;
    return cmdline_single(key);
}
