// jorpkey's compiler: source lines to entries in the key tables' stored
// form (special keys as 6-byte placeholders, as in the built-in tables),
// grouped in sections and laid out by key_format. One line at a time; a
// fault is recorded with its line and the rest is still checked.
#include "commands/key_compile.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "commands/key_format.h"
#include "commands/key_tables.h"

// A name in jorpkey's source and the code it compiles to. Every table below is searched front to
// back by exact name, and the first match wins.
struct KeycompName {
    const char* name;
    int code;
};

// clang-format off
static const KeycompName KEYCOMP_COMMAND_ACTIONS[] = {
    {"line-back", ACT_LINE_BACK}, {"page-back", ACT_PAGE_BACK}, {"half-back", ACT_HALF_BACK},
    {"search-back", ACT_SEARCH_BACK}, {"number", ACT_NUMBER}, {"option-show", ACT_OPTION_SHOW},
    {"examine", ACT_EXAMINE}, {"start-cmd", ACT_START_CMD}, {"repaint-flush", ACT_REPAINT_FLUSH},
    {"line-forw", ACT_LINE_FORW}, {"page-forw", ACT_PAGE_FORW}, {"half-forw", ACT_HALF_FORW},
    {"search-forw", ACT_SEARCH_FORW}, {"goto-end", ACT_GOTO_END}, {"goto-line", ACT_GOTO_LINE},
    {"goto-mark", ACT_GOTO_MARK}, {"help", ACT_HELP}, {"file-next", ACT_FILE_NEXT},
    {"goto-percent", ACT_GOTO_PERCENT}, {"file-prev", ACT_FILE_PREV}, {"quit", ACT_QUIT},
    {"repaint", ACT_REPAINT}, {"mark-set", ACT_MARK_SET}, {"shell", ACT_SHELL},
    {"file-status", ACT_FILE_STATUS}, {"line-forw-force", ACT_LINE_FORW_FORCE},
    {"line-back-force", ACT_LINE_BACK_FORCE}, {"version", ACT_VERSION}, {"editor", ACT_EDITOR},
    {"window-forw", ACT_WINDOW_FORW}, {"window-back", ACT_WINDOW_BACK},
    {"bracket-forw", ACT_BRACKET_FORW}, {"bracket-back", ACT_BRACKET_BACK}, {"pipe", ACT_PIPE},
    {"file-index", ACT_FILE_INDEX}, {"hilite-toggle", ACT_HILITE_TOGGLE},
    {"page-forw-force", ACT_PAGE_FORW_FORCE}, {"shift-left", ACT_SHIFT_LEFT},
    {"shift-right", ACT_SHIFT_RIGHT}, {"search-again", ACT_SEARCH_AGAIN},
    {"search-again-all", ACT_SEARCH_AGAIN_ALL}, {"search-reverse", ACT_SEARCH_REVERSE},
    {"search-reverse-all", ACT_SEARCH_REVERSE_ALL}, {"option-toggle", ACT_OPTION_TOGGLE},
    {"follow", ACT_FOLLOW}, {"goto-byte", ACT_GOTO_BYTE}, {"file-remove", ACT_FILE_REMOVE},
    {"tag-next", ACT_TAG_NEXT}, {"tag-prev", ACT_TAG_PREV}, {"filter", ACT_FILTER},
};

// Actions for the [editing] section. A [commands] name is unknown here, since a binding searches
// only its own kind's list and the markers.
static const KeycompName KEYCOMP_EDIT_ACTIONS[] = {
    {"rubout", EDIT_RUBOUT}, {"kill-line", EDIT_KILL_LINE}, {"cursor-right", EDIT_CURSOR_RIGHT},
    {"cursor-left", EDIT_CURSOR_LEFT}, {"word-left", EDIT_WORD_LEFT},
    {"word-right", EDIT_WORD_RIGHT}, {"insert-key", EDIT_INSERT_KEY},
    {"delete-here", EDIT_DELETE_HERE}, {"line-start", EDIT_LINE_START},
    {"line-end", EDIT_LINE_END}, {"rubout-word", EDIT_RUBOUT_WORD},
    {"delete-word", EDIT_DELETE_WORD}, {"history-back", EDIT_HISTORY_BACK},
    {"history-forw", EDIT_HISTORY_FORW}, {"expand-names", EDIT_EXPAND_NAMES},
    {"complete-next", EDIT_COMPLETE_NEXT}, {"complete-prev", EDIT_COMPLETE_PREV},
    {"literal-next", EDIT_LITERAL_NEXT}, {"abort-line", EDIT_ABORT_LINE},
};

// Codes that mean something to the lookup itself, in either kind of table.
static const KeycompName KEYCOMP_MARKERS[] = {
    {"invalid", ACT_INVALID}, {"none", ACT_NONE}, {"disabled", ACT_DISABLED}, {"stop", ACT_STOP},
};

// Names that may appear between angle brackets in KEYS; each code becomes the second byte of a
// placeholder.
static const KeycompName KEYCOMP_SPECIAL_KEYS[] = {
    {"right", SPECIAL_RIGHT}, {"left", SPECIAL_LEFT}, {"up", SPECIAL_UP}, {"down", SPECIAL_DOWN},
    {"pgup", SPECIAL_PAGE_UP}, {"pgdn", SPECIAL_PAGE_DOWN}, {"home", SPECIAL_HOME},
    {"end", SPECIAL_END}, {"del", SPECIAL_DELETE}, {"ins", SPECIAL_INSERT},
    {"ctrl-left", SPECIAL_CTRL_LEFT}, {"ctrl-right", SPECIAL_CTRL_RIGHT},
    {"ctrl-del", SPECIAL_CTRL_DELETE}, {"f1", SPECIAL_F1}, {"shift-tab", SPECIAL_BACK_TAB},
    {"ctrl-bs", SPECIAL_CTRL_BACKSPACE},
};

// The escapes after a backslash and the bytes they stand for.
static const KeycompName KEYCOMP_ESCAPES[] = {
    {"e", 27}, {"t", '\t'}, {"n", '\n'}, {"r", '\r'}, {"\\", '\\'}, {"^", '^'}, {"#", '#'},
    {"s", ' '},
};
// clang-format on

struct KeycompKind {
    // The header line exactly as it must read once trimmed.
    const char* header;
    // The type given to every section this kind opens.
    unsigned char type;
    std::span<const KeycompName> actions; // empty: variables
};

// The section kinds. keycomp_header picks one by its header text, and keycomp_line sends lines to
// keycomp_variable or keycomp_binding by whether actions is empty.
static const KeycompKind KEYCOMP_KINDS[] = {
    {"[commands]", KEYFILE_COMMANDS, KEYCOMP_COMMAND_ACTIONS},
    {"[editing]", KEYFILE_EDITING, KEYCOMP_EDIT_ACTIONS},
    {"[variables]", KEYFILE_VARIABLES, {}},
};

// The placeholders jorpkey writes: the same form as the built-in tables'.
constexpr unsigned char KEYCOMP_PLACEHOLDER_LENGTH = 6;
// The only blanks: they separate KEYS, ACTION and STRING and are what trimming removes. Other
// whitespace, such as a form feed, counts as text.
constexpr char KEYCOMP_BLANKS[] = " \t";

// State carried from line to line in one compile. An unknown header leaves kind and sections as
// they were, so later lines go on filling the previous section.
struct KeycompState {
    std::string name;
    // The 1-based number of the line being compiled, raised before each line.
    int line = 0;
    const KeycompKind* kind = nullptr;
    std::vector<KeyfileSection> sections;
    // Reset by each header, so every over-long section is reported once.
    bool overflow_reported = false;
    // The caller's list; messages are appended and never cleared here.
    std::vector<std::string>* errors;
};

// Gives "name:line: message", e.g. "keys.src:12: unknown action \"x\"".
static void keycomp_error(KeycompState* st, const std::string& message) {
    st->errors->push_back(st->name + ":" + std::to_string(st->line) + ": " + message);
}

// The string_view comparison covers the whole text, so "line" matches no entry such as
// "line-back".
static const KeycompName* keycomp_find(std::span<const KeycompName> names, std::string_view name) {
    for (const KeycompName& n : names) {
        if (name == n.name) return &n;
    }
    return nullptr;
}

static std::string keycomp_quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The byte of the ^X or backslash form at text[*i] (moved past it), or -1
// when the form is not one of ours.
static int keycomp_escape(std::string_view text, size_t* i) {
    // A lone '\' or '^' at the end of the text is stepped past and fails, so the caller's loop
    // still advances.
    if (*i + 1 >= text.size()) {
        ++*i;
        return -1;
    }
    // Both characters are consumed before the check, so even a bad form counts as two characters.
    char c = text[*i + 1];
    *i += 2;
    // *i has moved by two, so this is the introducer.
    if (text[*i - 2] == '\\') {
        const KeycompName* e = keycomp_find(KEYCOMP_ESCAPES, std::string_view(&c, 1));
        return e ? e->code : -1;
    }
    if (c == '?') return 127;
    // Folding to upper case makes ^a and ^A both give 1.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // ^@ would be the 0 byte that ends a key or a string.
    return c > '@' && c <= '_' ? c & 0x1f : -1;
}

// The next character of a key or a string at text[*i]: its byte, or -1
// after reporting the fault.
static int keycomp_char(KeycompState* st, std::string_view text, size_t* i, const char* what) {
    // Kept so the message quotes the whole bad form, e.g. bad key notation "\q".
    size_t start = *i;
    unsigned char c = static_cast<unsigned char>(text[*i]);
    if (c == '\\' || c == '^') {
        int byte = keycomp_escape(text, i);
        if (byte < 0)
            keycomp_error(st, std::string("bad ") + what + " notation " +
                                  keycomp_quoted(text.substr(start, *i - start)));
        return byte;
    }
    // Bytes of 128 and up pass as they are, so UTF-8 text is kept byte for byte.
    ++*i;
    // A raw tab inside STRING is refused here too; it must be written \t.
    if (c < ' ' || c == 127) {
        keycomp_error(st, std::string("a control character in a ") + what + ": write it as ^X");
        return -1;
    }
    return c;
}

// Mark byte, key number, the length 6, then 6 - 3 = 3 filler bytes of 1, six bytes in all. No
// filler byte is the 0 that ends a key.
static std::string keycomp_placeholder(int number) {
    std::string p = {static_cast<char>(SPECIAL_KEY_MARK), static_cast<char>(number),
                     static_cast<char>(KEYCOMP_PLACEHOLDER_LENGTH)};
    return p + std::string(KEYCOMP_PLACEHOLDER_LENGTH - 3, '\1');
}

// <name> at text[*i]: true when it has that form (and *key grows by the
// placeholder, or the fault is reported); a '<' of another form is itself.
static bool keycomp_special(KeycompState* st, std::string_view text, size_t* i, std::string* key,
                            bool* ok) {
    if (text[*i] != '<') return false;
    size_t close = text.find('>', *i + 1);
    // A '<' with no '>' after it, or "<>", is a literal '<' and no fault.
    if (close == std::string_view::npos || close == *i + 1) return false;
    std::string_view name = text.substr(*i + 1, close - *i - 1);
    // Names with other characters, such as "<A>" or "< x>", also leave the '<' literal.
    if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string_view::npos)
        return false;
    *i = close + 1;
    // The form is right but the name may be unknown. That is reported, yet true is returned, so
    // the caller skips the whole <...> and does not read its characters as keys.
    const KeycompName* special = keycomp_find(KEYCOMP_SPECIAL_KEYS, name);
    if (!special) {
        keycomp_error(st, "unknown key " + keycomp_quoted("<" + std::string(name) + ">"));
        *ok = false;
        return true;
    }
    *key += keycomp_placeholder(special->code);
    return true;
}

// The stored form of KEYS; false after reporting a fault.
static bool keycomp_keys(KeycompState* st, std::string_view text, std::string* key) {
    // Faults are collected and the scan goes on, so every bad character in KEYS is reported, not
    // only the first.
    bool ok = true;
    for (size_t i = 0; i < text.size();) {
        if (keycomp_special(st, text, &i, key, &ok)) continue;
        int c = keycomp_char(st, text, &i, "key");
        if (c < 0) {
            ok = false;
        } else if (c == SPECIAL_KEY_MARK) {
            // The byte 11 itself would begin a placeholder.
            *key += keycomp_placeholder(SPECIAL_CTRL_K);
        } else {
            *key += static_cast<char>(c);
        }
    }
    return ok;
}

// Like keycomp_keys but with no <name> forms and no placeholder for the mark byte: those bytes go
// in as they are.
static bool keycomp_string(KeycompState* st, std::string_view text, std::string* string) {
    bool ok = true;
    for (size_t i = 0; i < text.size();) {
        int c = keycomp_char(st, text, &i, "string");
        if (c < 0)
            ok = false;
        else
            *string += static_cast<char>(c);
    }
    return ok;
}

// Adds one entry to the current section; a section past its limit is
// reported once, at the line that takes it there.
static void keycomp_add(KeycompState* st, const std::string& entry) {
    // Needs a section to exist. keycomp_line calls this only once kind is set, and the first
    // section is pushed at the same moment.
    std::string& bytes = st->sections.back().bytes;
    bytes += entry;
    // The entry is kept anyway; going over the limit only records an error at this line.
    if (bytes.size() > KEYFILE_SECTION_MAX && !st->overflow_reported) {
        keycomp_error(st, "section over " + std::to_string(KEYFILE_SECTION_MAX) + " bytes");
        st->overflow_reported = true;
    }
}

// Layout: KEY bytes, a 0, the code byte, then, with a string, the string and another 0. The
// ACT_WITH_STRING bit tells a reader that a string follows.
static std::string keycomp_entry(const std::string& key, int code, const std::string* string) {
    std::string entry = key;
    entry += '\0';
    entry += static_cast<char>(string ? code | ACT_WITH_STRING : code);
    if (string) {
        entry += *string;
        entry += '\0';
    }
    return entry;
}

// KEYS ACTION [STRING]; a lone "stop" is the end marker, whose key is empty.
static void keycomp_binding(KeycompState* st, std::string_view text) {
    // KEYS runs to the first blank. npos is clamped to the size, so a line with no blank is all
    // KEYS.
    size_t keys_end = std::min(text.find_first_of(KEYCOMP_BLANKS), text.size());
    std::string_view keys = text.substr(0, keys_end);
    std::string_view rest =
        text.substr(std::min(text.find_first_not_of(KEYCOMP_BLANKS, keys_end), text.size()));
    // "stop" followed by an action is an ordinary binding of the keys s, t, o, p.
    if (rest.empty() && keys == "stop")
        return keycomp_add(st, keycomp_entry("", ACT_STOP, nullptr));
    if (rest.empty()) return keycomp_error(st, "no action after " + keycomp_quoted(keys));
    size_t action_end = std::min(rest.find_first_of(KEYCOMP_BLANKS), rest.size());
    std::string_view action = rest.substr(0, action_end);
    std::string_view string_text =
        rest.substr(std::min(rest.find_first_not_of(KEYCOMP_BLANKS, action_end), rest.size()));
    // The section's own actions are searched first, so a marker name would lose to an action of
    // the same name.
    const KeycompName* found = keycomp_find(st->kind->actions, action);
    if (!found) found = keycomp_find(KEYCOMP_MARKERS, action);
    if (!found) return keycomp_error(st, "unknown action " + keycomp_quoted(action));
    // Only stop and disabled refuse a string; invalid and none may carry one.
    bool marker = found->code == ACT_STOP || found->code == ACT_DISABLED;
    if (marker && !string_text.empty())
        return keycomp_error(st, keycomp_quoted(action) + " takes no string");
    std::string key, string;
    // Keys and string are both compiled before the check, so faults in each are reported for the
    // same line.
    bool ok = keycomp_keys(st, keys, &key);
    if (!keycomp_string(st, string_text, &string) || !ok) return;
    // An empty STRING means no string at all: no ACT_WITH_STRING bit and no trailing 0.
    keycomp_add(st, keycomp_entry(key, found->code, string_text.empty() ? nullptr : &string));
}

static std::string_view keycomp_trim(std::string_view text) {
    size_t start = text.find_first_not_of(KEYCOMP_BLANKS);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(KEYCOMP_BLANKS) - start + 1);
}

static bool keycomp_variable_name(std::string_view name) {
    // A C-style identifier: letters, digits and underscore, with no digit first.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    return name.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
           std::string_view::npos;
}

// NAME = value; the value is taken as it stands.
static void keycomp_variable(KeycompState* st, std::string_view text) {
    // The first '=' splits, so "A = b=c" gives the name A and the value "b=c".
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) return keycomp_error(st, "no \"=\" in NAME = value");
    std::string_view name = keycomp_trim(text.substr(0, equals));
    std::string value(keycomp_trim(text.substr(equals + 1)));
    if (!keycomp_variable_name(name))
        return keycomp_error(st, "bad variable name " + keycomp_quoted(name));
    // Unlike a binding's string, a value may hold a raw tab; DEL and bytes of 128 and up pass.
    for (char c : value) {
        if (static_cast<unsigned char>(c) < ' ' && c != '\t')
            return keycomp_error(st, "a control character in a value");
    }
    // Every variable carries a string, even an empty value, so its entry always has the
    // ACT_WITH_STRING bit and a trailing 0.
    keycomp_add(st, keycomp_entry(std::string(name), VAR_DEFINED, &value));
}

static void keycomp_header(KeycompState* st, std::string_view text) {
    for (const KeycompKind& kind : KEYCOMP_KINDS) {
        if (text != kind.header) continue;
        st->kind = &kind;
        // A repeated header opens a second section of the same type rather than reopening the
        // first.
        st->sections.push_back(KeyfileSection{kind.type, {}});
        st->overflow_reported = false;
        return;
    }
    keycomp_error(st, "unknown section " + keycomp_quoted(text));
}

// Needs at least one character between the brackets and no blanks. "[]" and "[a b]" are not
// headers and are compiled as bindings or variables.
static bool keycomp_is_header(std::string_view text) {
    return text.size() > 2 && text.front() == '[' && text.back() == ']' &&
           text.find_first_of(KEYCOMP_BLANKS) == std::string_view::npos;
}

static void keycomp_line(KeycompState* st, std::string_view line) {
    // One trailing '\r' is dropped before trimming, so sources with CRLF line ends compile the
    // same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view text = keycomp_trim(line);
    // A comment only when '#' is the first non-blank character.
    if (text.empty() || text[0] == '#') return;
    if (keycomp_is_header(text)) return keycomp_header(st, text);
    if (!st->kind) return keycomp_error(st, "a line before the first [section]");
    if (st->kind->actions.empty()) return keycomp_variable(st, text);
    keycomp_binding(st, text);
}

// A type's actions, then the markers; a type with no actions, such as variables, gets only the
// markers.
std::vector<std::string> keycomp_action_names(unsigned char type) {
    std::vector<std::string> names;
    for (const KeycompKind& kind : KEYCOMP_KINDS) {
        if (kind.type != type) continue;
        for (const KeycompName& n : kind.actions)
            names.push_back(n.name);
    }
    for (const KeycompName& n : KEYCOMP_MARKERS)
        names.push_back(n.name);
    return names;
}

// errors is not cleared, so true also needs it to be empty on entry. *file is set even when faults
// are found.
bool keycomp_compile(const std::string& source, const std::string& name, std::string* file,
                     std::vector<std::string>* errors) {
    KeycompState st;
    st.name = name;
    st.errors = errors;
    std::string_view rest = source;
    while (!rest.empty()) {
        // A last line without '\n' is still compiled, and a trailing '\n' adds no extra line,
        // since the loop ends when nothing is left.
        size_t end = std::min(rest.find('\n'), rest.size());
        st.line++;
        keycomp_line(&st, rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    std::vector<KeyfileSection> sections;
    // Sections with no entries are dropped, e.g. a header followed only by comments.
    for (KeyfileSection& s : st.sections) {
        if (!s.bytes.empty()) sections.push_back(std::move(s));
    }
    *file = keyfile_encode(sections);
    // The whole file's size is checked after encoding; the encoded bytes are still returned.
    if (file->size() > KEYFILE_SIZE_MAX)
        errors->push_back(name + ": over " + std::to_string(KEYFILE_SIZE_MAX) + " bytes in all");
    return errors->empty();
}
