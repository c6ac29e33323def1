// Key binding tables: the built-in tables, the four lists that key files
// extend, the lookup of typed key sequences (bytes as the keyboard delivers
// them, special keys as 224 and a scan code), the editing-key lookup with
// its push-back, and the variables of key files. Tables are byte ranges of
// entries, rewritten once when added; the reading of key files is elsewhere.
#include "commands/key_tables.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/environment.h"
#include "base/types.h"
#include "terminal/keyboard.h"

struct KeyTable {
    unsigned char* start;
    unsigned char* end;
    KeyTable* next;
};

// The longest editing-key sequence that is collected; no built-in one is
// longer than three bytes, and a key file's longer ones stay unreachable
// rather than letting a held-down key grow the sequence without end.
constexpr size_t KEYTAB_EDIT_SEQ_MAX = 16;
// What a placeholder becomes when its key cannot be typed: no key gives it.
constexpr unsigned char KEYTAB_UNTYPEABLE = 255;

// The built-in tables in their stored form; keytab_init copies them into
// the writable tables that keytab_add rewrites.
#define KT_SPECIAL(n) SPECIAL_KEY_MARK, n, 6, 1, 1, 1
#define KT_ESC 27
// clang-format off
static const unsigned char KEYTAB_COMMAND_DEFAULTS[] = {
    13, 0, ACT_LINE_FORW,   10, 0, ACT_LINE_FORW,   'e', 0, ACT_LINE_FORW,   'j', 0, ACT_LINE_FORW,
    KT_SPECIAL(SPECIAL_DOWN), 0, ACT_LINE_FORW,   5, 0, ACT_LINE_FORW,   14, 0, ACT_LINE_FORW,
    'k', 0, ACT_LINE_BACK,   'y', 0, ACT_LINE_BACK,   25, 0, ACT_LINE_BACK,
    KT_SPECIAL(SPECIAL_CTRL_K), 0, ACT_LINE_BACK,   16, 0, ACT_LINE_BACK,
    KT_SPECIAL(SPECIAL_UP), 0, ACT_LINE_BACK,
    'J', 0, ACT_LINE_FORW_FORCE,   'K', 0, ACT_LINE_BACK_FORCE,   'Y', 0, ACT_LINE_BACK_FORCE,
    'd', 0, ACT_HALF_FORW,   4, 0, ACT_HALF_FORW,   'u', 0, ACT_HALF_BACK,   21, 0, ACT_HALF_BACK,
    ' ', 0, ACT_PAGE_FORW,   'f', 0, ACT_PAGE_FORW,   6, 0, ACT_PAGE_FORW,   22, 0, ACT_PAGE_FORW,
    KT_SPECIAL(SPECIAL_PAGE_DOWN), 0, ACT_PAGE_FORW,
    'b', 0, ACT_PAGE_BACK,   2, 0, ACT_PAGE_BACK,   KT_ESC, 'v', 0, ACT_PAGE_BACK,
    KT_SPECIAL(SPECIAL_PAGE_UP), 0, ACT_PAGE_BACK,
    'z', 0, ACT_WINDOW_FORW,   'w', 0, ACT_WINDOW_BACK,   KT_ESC, ' ', 0, ACT_PAGE_FORW_FORCE,
    'F', 0, ACT_FOLLOW,   'R', 0, ACT_REPAINT_FLUSH,
    'r', 0, ACT_REPAINT,   18, 0, ACT_REPAINT,   12, 0, ACT_REPAINT,   KT_ESC, 'u', 0, ACT_HILITE_TOGGLE,
    'g', 0, ACT_GOTO_LINE,   KT_SPECIAL(SPECIAL_HOME), 0, ACT_GOTO_LINE,   '<', 0, ACT_GOTO_LINE,
    KT_ESC, '<', 0, ACT_GOTO_LINE,
    'p', 0, ACT_GOTO_PERCENT,   '%', 0, ACT_GOTO_PERCENT,
    KT_ESC, '[', 0, ACT_SHIFT_LEFT,   KT_ESC, ']', 0, ACT_SHIFT_RIGHT,
    KT_ESC, '(', 0, ACT_SHIFT_LEFT,   KT_ESC, ')', 0, ACT_SHIFT_RIGHT,
    KT_SPECIAL(SPECIAL_RIGHT), 0, ACT_SHIFT_RIGHT,   KT_SPECIAL(SPECIAL_LEFT), 0, ACT_SHIFT_LEFT,
    '{', 0, ACT_BRACKET_FORW | ACT_WITH_STRING, '{', '}', 0,
    '}', 0, ACT_BRACKET_BACK | ACT_WITH_STRING, '{', '}', 0,
    '(', 0, ACT_BRACKET_FORW | ACT_WITH_STRING, '(', ')', 0,
    ')', 0, ACT_BRACKET_BACK | ACT_WITH_STRING, '(', ')', 0,
    '[', 0, ACT_BRACKET_FORW | ACT_WITH_STRING, '[', ']', 0,
    ']', 0, ACT_BRACKET_BACK | ACT_WITH_STRING, '[', ']', 0,
    KT_ESC, 6, 0, ACT_BRACKET_FORW,   KT_ESC, 2, 0, ACT_BRACKET_BACK,
    'G', 0, ACT_GOTO_END,   KT_ESC, '>', 0, ACT_GOTO_END,   '>', 0, ACT_GOTO_END,
    KT_SPECIAL(SPECIAL_END), 0, ACT_GOTO_END,
    'P', 0, ACT_GOTO_BYTE,
    '0', 0, ACT_NUMBER,   '1', 0, ACT_NUMBER,   '2', 0, ACT_NUMBER,   '3', 0, ACT_NUMBER,
    '4', 0, ACT_NUMBER,   '5', 0, ACT_NUMBER,   '6', 0, ACT_NUMBER,   '7', 0, ACT_NUMBER,
    '8', 0, ACT_NUMBER,   '9', 0, ACT_NUMBER,   '.', 0, ACT_NUMBER,
    '=', 0, ACT_FILE_STATUS,   7, 0, ACT_FILE_STATUS,   ':', 'f', 0, ACT_FILE_STATUS,
    '/', 0, ACT_SEARCH_FORW,   '?', 0, ACT_SEARCH_BACK,
    KT_ESC, '/', 0, ACT_SEARCH_FORW | ACT_WITH_STRING, '*', 0,
    KT_ESC, '?', 0, ACT_SEARCH_BACK | ACT_WITH_STRING, '*', 0,
    'n', 0, ACT_SEARCH_AGAIN,   KT_ESC, 'n', 0, ACT_SEARCH_AGAIN_ALL,
    'N', 0, ACT_SEARCH_REVERSE,   KT_ESC, 'N', 0, ACT_SEARCH_REVERSE_ALL,
    '&', 0, ACT_FILTER,   'm', 0, ACT_MARK_SET,   '\'', 0, ACT_GOTO_MARK,   24, 24, 0, ACT_GOTO_MARK,
    'E', 0, ACT_EXAMINE,   ':', 'e', 0, ACT_EXAMINE,   24, 22, 0, ACT_EXAMINE,
    ':', 'n', 0, ACT_FILE_NEXT,   ':', 'p', 0, ACT_FILE_PREV,
    't', 0, ACT_TAG_NEXT,   'T', 0, ACT_TAG_PREV,   ':', 'x', 0, ACT_FILE_INDEX,   ':', 'd', 0, ACT_FILE_REMOVE,
    '-', 0, ACT_OPTION_TOGGLE,   ':', 't', 0, ACT_OPTION_TOGGLE | ACT_WITH_STRING, 't', 0,
    's', 0, ACT_OPTION_TOGGLE | ACT_WITH_STRING, 'o', 0,
    '_', 0, ACT_OPTION_SHOW,   '|', 0, ACT_PIPE,   'v', 0, ACT_EDITOR,   '!', 0, ACT_SHELL,
    '+', 0, ACT_START_CMD,
    'H', 0, ACT_HELP,   'h', 0, ACT_HELP,   KT_SPECIAL(SPECIAL_F1), 0, ACT_HELP,   'V', 0, ACT_VERSION,
    'q', 0, ACT_QUIT,   'Q', 0, ACT_QUIT,   ':', 'q', 0, ACT_QUIT,   ':', 'Q', 0, ACT_QUIT,
    'Z', 'Z', 0, ACT_QUIT,
};

static const unsigned char KEYTAB_EDIT_DEFAULTS[] = {
    9, 0, EDIT_COMPLETE_NEXT,   15, 0, EDIT_COMPLETE_PREV,
    KT_SPECIAL(SPECIAL_BACK_TAB), 0, EDIT_COMPLETE_PREV,   KT_ESC, 9, 0, EDIT_COMPLETE_PREV,
    12, 0, EDIT_EXPAND_NAMES,   22, 0, EDIT_LITERAL_NEXT,   1, 0, EDIT_LITERAL_NEXT,
    KT_ESC, 'l', 0, EDIT_CURSOR_RIGHT,   KT_SPECIAL(SPECIAL_RIGHT), 0, EDIT_CURSOR_RIGHT,
    KT_ESC, 'h', 0, EDIT_CURSOR_LEFT,   KT_SPECIAL(SPECIAL_LEFT), 0, EDIT_CURSOR_LEFT,
    KT_ESC, 'b', 0, EDIT_WORD_LEFT,   KT_ESC, KT_SPECIAL(SPECIAL_LEFT), 0, EDIT_WORD_LEFT,
    KT_SPECIAL(SPECIAL_CTRL_LEFT), 0, EDIT_WORD_LEFT,
    KT_ESC, 'w', 0, EDIT_WORD_RIGHT,   KT_ESC, KT_SPECIAL(SPECIAL_RIGHT), 0, EDIT_WORD_RIGHT,
    KT_SPECIAL(SPECIAL_CTRL_RIGHT), 0, EDIT_WORD_RIGHT,
    KT_ESC, 'i', 0, EDIT_INSERT_KEY,   KT_SPECIAL(SPECIAL_INSERT), 0, EDIT_INSERT_KEY,
    KT_ESC, 'x', 0, EDIT_DELETE_HERE,   KT_SPECIAL(SPECIAL_DELETE), 0, EDIT_DELETE_HERE,
    KT_ESC, 'X', 0, EDIT_DELETE_WORD,   KT_ESC, KT_SPECIAL(SPECIAL_DELETE), 0, EDIT_DELETE_WORD,
    KT_SPECIAL(SPECIAL_CTRL_DELETE), 0, EDIT_DELETE_WORD,
    KT_SPECIAL(SPECIAL_CTRL_BACKSPACE), 0, EDIT_RUBOUT_WORD,   KT_ESC, 8, 0, EDIT_RUBOUT_WORD,
    KT_ESC, '0', 0, EDIT_LINE_START,   KT_SPECIAL(SPECIAL_HOME), 0, EDIT_LINE_START,
    KT_ESC, '$', 0, EDIT_LINE_END,   KT_SPECIAL(SPECIAL_END), 0, EDIT_LINE_END,
    KT_ESC, 'k', 0, EDIT_HISTORY_BACK,   KT_SPECIAL(SPECIAL_UP), 0, EDIT_HISTORY_BACK,
    KT_ESC, 'j', 0, EDIT_HISTORY_FORW,   KT_SPECIAL(SPECIAL_DOWN), 0, EDIT_HISTORY_FORW,
    7, 0, EDIT_ABORT_LINE,
};
// clang-format on
#undef KT_SPECIAL
#undef KT_ESC

static_assert(sizeof KEYTAB_COMMAND_DEFAULTS == 448);
static_assert(sizeof KEYTAB_EDIT_DEFAULTS == 201);

static unsigned char keytab_command_bytes[sizeof KEYTAB_COMMAND_DEFAULTS];
static unsigned char keytab_edit_bytes[sizeof KEYTAB_EDIT_DEFAULTS];

static KeyTable* keytab_lists[4];
// Owns every table added, so that keytab_init can start afresh.
static std::vector<std::unique_ptr<KeyTable>> keytab_store;

struct KeytabSpecial {
    int number;
    unsigned char bytes[3];
};

static const KeytabSpecial KEYTAB_SPECIALS[] = {
    {SPECIAL_RIGHT, {224, 77}},
    {SPECIAL_LEFT, {224, 75}},
    {SPECIAL_UP, {224, 72}},
    {SPECIAL_DOWN, {224, 80}},
    {SPECIAL_PAGE_UP, {224, 73}},
    {SPECIAL_PAGE_DOWN, {224, 81}},
    {SPECIAL_HOME, {224, 71}},
    {SPECIAL_END, {224, 79}},
    {SPECIAL_DELETE, {224, 83}},
    {SPECIAL_INSERT, {224, 82}},
    {SPECIAL_CTRL_LEFT, {224, 115}},
    {SPECIAL_CTRL_RIGHT, {224, 116}},
    {SPECIAL_CTRL_DELETE, {224, 147}},
    {SPECIAL_F1, {224, 59}},
    {SPECIAL_BACK_TAB, {224, 15}},
    {SPECIAL_CTRL_BACKSPACE, {127}},
    {SPECIAL_CTRL_K, {SPECIAL_KEY_MARK}},
};

const unsigned char* special_key_bytes(int number) {
    for (const KeytabSpecial& s : KEYTAB_SPECIALS) {
        if (s.number == number) return s.bytes;
    }
    return nullptr;
}

// Writes the bytes of the placeholder at p (of length *length) at w; false
// when the placeholder is shorter than its own 3 bytes or runs past end.
static bool keytab_expand_special(const unsigned char* p, const unsigned char* end,
                                  unsigned char** w, size_t* length) {
    if (end - p < 3 || p[2] < 3) return false;
    *length = p[2];
    if (static_cast<size_t>(end - p) < *length) return false;
    const unsigned char* seq = special_key_bytes(p[1]);
    size_t seq_length = seq ? std::strlen(reinterpret_cast<const char*>(seq)) : 0;
    if (seq_length == 0 || seq_length > *length) {
        *(*w)++ = KEYTAB_UNTYPEABLE;
        return true;
    }
    std::memmove(*w, seq, seq_length);
    *w += seq_length;
    return true;
}

// Rewrites the key of the entry at p in place; the position of its action
// byte, or null when the key does not lie wholly before end.
static unsigned char* keytab_rewrite_key(unsigned char* p, unsigned char* end) {
    unsigned char* w = p;
    while (p < end && *p != 0) {
        if (*p != SPECIAL_KEY_MARK) {
            *w++ = *p++;
            continue;
        }
        size_t length;
        if (!keytab_expand_special(p, end, &w, &length)) return nullptr;
        p += length;
    }
    if (p >= end) return nullptr;
    *w++ = 0;
    while (w <= p)
        *w++ = KEY_FILLER;
    return p + 1;
}

// Rewrites the entries from p on; the end of the last whole entry. A table
// ends where an entry runs past its bytes, so that no lookup reads beyond
// them (a key file's bytes are outside input).
static unsigned char* keytab_rewrite(unsigned char* p, unsigned char* end) {
    while (p < end) {
        unsigned char* q = keytab_rewrite_key(p, end);
        if (!q || q >= end) return p;
        if (*q++ & ACT_WITH_STRING) {
            while (q < end && *q != 0)
                q++;
            if (q >= end) return p;
            q++;
        }
        p = q;
    }
    return end;
}

int keytab_add(KeyTableList list, unsigned char* bytes, size_t length) {
    if (length == 0) return 0;
    std::unique_ptr<KeyTable> table(new (std::nothrow) KeyTable{});
    if (!table) return -1;
    table->start = bytes;
    table->end = keytab_rewrite(bytes, bytes + length);
    table->next = keytab_lists[list];
    keytab_lists[list] = table.get();
    keytab_store.push_back(std::move(table));
    return 0;
}

// One stored entry, as read back from a table.
struct KeytabEntry {
    const unsigned char* key;
    int action;
    const unsigned char* string;
};

// Reads the entry at *p and moves *p past it; false when the table's bytes
// end before the entry does.
static bool keytab_next_entry(const unsigned char** p, const unsigned char* end,
                              KeytabEntry* entry) {
    const unsigned char* q = *p;
    entry->key = q;
    while (q < end && *q != 0)
        q++;
    if (q >= end) return false;
    q++;
    while (q < end && *q == KEY_FILLER)
        q++;
    if (q >= end) return false;
    entry->action = *q++;
    entry->string = nullptr;
    if (entry->action & ACT_WITH_STRING) {
        entry->string = q;
        while (q < end && *q != 0)
            q++;
        if (q >= end) return false;
        q++;
    }
    *p = q;
    return true;
}

// The result of one table: a code, or ACT_INVALID with *go_on set when the
// lookup continues with the next table.
static int keytab_lookup_table(const KeyTable* table, const unsigned char* typed,
                               const unsigned char** string, bool* go_on) {
    *go_on = false;
    const unsigned char* p = table->start;
    KeytabEntry e;
    while (keytab_next_entry(&p, table->end, &e)) {
        size_t i = 0;
        while (e.key[i] != 0 && e.key[i] == typed[i])
            i++;
        if (e.key[i] == 0 && typed[i] == 0) {
            if (e.action == ACT_STOP) return ACT_INVALID;
            int code = e.action & ~ACT_WITH_STRING;
            if (e.action & ACT_WITH_STRING) *string = e.string;
            if (code == ACT_INVALID) break;
            if (code == ACT_DISABLED || code == ACT_STOP) return ACT_INVALID;
            return code;
        }
        if (typed[i] == 0) return ACT_PREFIX;
        if (e.key[i] == 0 && e.action == ACT_STOP) return ACT_INVALID;
    }
    *string = nullptr;
    *go_on = true;
    return ACT_INVALID;
}

int keytab_lookup(KeyTableList list, const unsigned char* typed, const unsigned char** string) {
    *string = nullptr;
    for (const KeyTable* t = keytab_lists[list]; t; t = t->next) {
        *string = nullptr;
        bool go_on;
        int code = keytab_lookup_table(t, typed, string, &go_on);
        if (!go_on) return code;
    }
    return ACT_INVALID;
}

// Only the first key decides whether the action is refused by the flags.
static int keytab_filter_edit(int action, int flags) {
    bool cursor = action == EDIT_CURSOR_RIGHT || action == EDIT_CURSOR_LEFT;
    bool history = action == EDIT_HISTORY_BACK || action == EDIT_HISTORY_FORW;
    bool complete =
        action == EDIT_EXPAND_NAMES || action == EDIT_COMPLETE_NEXT || action == EDIT_COMPLETE_PREV;
    if ((cursor && (flags & EDITKEY_NO_CURSOR)) || (history && (flags & EDITKEY_NO_HISTORY)) ||
        (complete && (flags & EDITKEY_NO_COMPLETE)))
        return ACT_INVALID;
    return action;
}

// Looks up c and the keys after it while they begin a longer binding;
// keys holds every key read, c first.
static int keytab_collect_edit(int c, std::vector<int>* keys, const unsigned char** string) {
    unsigned char seq[KEYTAB_EDIT_SEQ_MAX + 1] = {};
    keys->push_back(c);
    seq[0] = static_cast<unsigned char>(c);
    int action = keytab_lookup(KEYTAB_EDIT, seq, string);
    while (action == ACT_PREFIX) {
        if (keys->size() == KEYTAB_EDIT_SEQ_MAX) return ACT_INVALID;
        int key = next_key();
        if (key == READ_INTERRUPTED) return ACT_INVALID;
        // A NUL would end the sequence early; no binding holds one.
        if ((key & 0xff) == 0) return ACT_INVALID;
        seq[keys->size()] = static_cast<unsigned char>(key);
        keys->push_back(key);
        action = keytab_lookup(KEYTAB_EDIT, seq, string);
    }
    return action;
}

int edit_key_action(int c, int flags) {
    if (c == erase_key || c == erase_key2) return EDIT_RUBOUT;
    if (c == kill_line_key) return EDIT_KILL_LINE;
    if ((c & 0xff) == 0) return ACT_INVALID;
    std::vector<int> keys;
    const unsigned char* string = nullptr;
    int action = keytab_filter_edit(keytab_collect_edit(c, &keys, &string), flags);
    if (action != ACT_INVALID && !(flags & EDITKEY_PEEK)) {
        if (string) push_back_keys(reinterpret_cast<const char*>(string));
        return action;
    }
    for (size_t i = keys.size(); i > 1; i--)
        push_back_key(keys[i - 1]);
    return action;
}

// A variable of one list: exact names only (a lookup of typed keys would
// answer a name that begins a longer one with ACT_PREFIX).
static const char* keytab_variable(KeyTableList list, const char* name) {
    for (const KeyTable* t = keytab_lists[list]; t; t = t->next) {
        const unsigned char* p = t->start;
        KeytabEntry e;
        while (keytab_next_entry(&p, t->end, &e)) {
            if (std::strcmp(reinterpret_cast<const char*>(e.key), name) != 0) continue;
            if ((e.action & ~ACT_WITH_STRING) != VAR_DEFINED) continue;
            return reinterpret_cast<const char*>(e.string);
        }
    }
    return nullptr;
}

const char* keytab_user_var(const char* name) {
    return keytab_variable(KEYTAB_USER_VARS, name);
}

const char* keytab_system_var(const char* name) {
    return keytab_variable(KEYTAB_SYSTEM_VARS, name);
}

const unsigned char* keytab_builtin(KeyTableList list, size_t* length) {
    bool commands = list == KEYTAB_COMMANDS;
    *length = commands ? sizeof KEYTAB_COMMAND_DEFAULTS : sizeof KEYTAB_EDIT_DEFAULTS;
    return commands ? KEYTAB_COMMAND_DEFAULTS : KEYTAB_EDIT_DEFAULTS;
}

void keytab_init() {
    for (KeyTable*& head : keytab_lists)
        head = nullptr;
    keytab_store.clear();
    std::memcpy(keytab_command_bytes, KEYTAB_COMMAND_DEFAULTS, sizeof keytab_command_bytes);
    std::memcpy(keytab_edit_bytes, KEYTAB_EDIT_DEFAULTS, sizeof keytab_edit_bytes);
    keytab_add(KEYTAB_COMMANDS, keytab_command_bytes, sizeof keytab_command_bytes);
    keytab_add(KEYTAB_EDIT, keytab_edit_bytes, sizeof keytab_edit_bytes);
    env_set_layers(keytab_user_var, keytab_system_var);
}
