// File-name completion on the command line: the word before the cursor is
// matched against the file system, and TAB and ^O cycle through the names
// (each quoted for the shell as file names are stored; a name that cannot
// be quoted is never offered) while ^L inserts them all. Directories get
// the separator after them.
#include <string>

#include "base/environment.h"
#include "commands/cmdline.h"
#include "commands/cmdline_parts.h"
#include "commands/key_tables.h"
#include "input/file_names.h"
#include "terminal/console.h"

static bool cmdline_completing;
static int cmdline_word_start;
static std::string cmdline_typed_word;
// The names split in place; cmdline_name points into it.
static std::string cmdline_names;
static NameList cmdline_name_list;
static const char* cmdline_name;

void cmdline_complete_stop() {
    cmdline_completing = false;
}

// After the last blank before the cursor that is neither quoted nor
// escaped (an escape counts only when a character follows it).
static int cmdline_find_word_start() {
    std::string text(cmdline_text(), static_cast<size_t>(cmdline_cursor()));
    std::string escape = metaescape_text();
    size_t start = 0;
    bool quoted = false;
    for (size_t pos = 0; pos < text.size(); pos++) {
        if (!escape.empty() && pos + escape.size() < text.size() &&
            text.compare(pos, escape.size(), escape) == 0) {
            pos += escape.size();
            continue;
        }
        char c = text[pos];
        if (quoted)
            quoted = c != close_quote;
        else if (open_quote != 0 && c == open_quote)
            quoted = true;
        else if (c == ' ')
            start = pos + 1;
    }
    return static_cast<int>(start);
}

// A word that begins with the open quote is completed as the name it
// quotes.
static bool cmdline_expand_word(const std::string& word, std::string* names) {
    if (open_quote == 0 || word.empty() || word[0] != open_quote)
        return complete_names(word.c_str(), names);
    std::string rest = word.substr(1), quoted;
    if (quote_for_shell(rest.c_str(), &quoted)) return complete_names(quoted.c_str(), names);
    return complete_names(rest.c_str(), names);
}

static bool cmdline_complete_start(int action) {
    cmdline_completing = false;
    cmdline_names.clear();
    while (cmdline_cursor() < cmdline_used() && !cmdline_blank_at(cmdline_cursor()))
        cmdline_right();
    if (cmdline_cursor() == 0) {
        con_bell();
        return false;
    }
    cmdline_word_start = cmdline_find_word_start();
    cmdline_typed_word.assign(cmdline_text() + cmdline_word_start,
                              static_cast<size_t>(cmdline_cursor() - cmdline_word_start));
    if (!cmdline_expand_word(cmdline_typed_word, &cmdline_names)) {
        con_bell();
        return false;
    }
    if (action == EDIT_EXPAND_NAMES) {
        cmdline_name = cmdline_names.c_str();
        return true;
    }
    cmdline_completing = true;
    namelist_split(&cmdline_name_list, cmdline_names.data());
    cmdline_name = action == EDIT_COMPLETE_NEXT ? namelist_next(&cmdline_name_list, nullptr)
                                                : namelist_prev(&cmdline_name_list, nullptr);
    return true;
}

static int cmdline_insert_text(const std::string& text) {
    return cmdline_insert(text.data(), static_cast<int>(text.size()));
}

// A directory's name gets the separator, in place of a closing quote.
static void cmdline_add_separator() {
    int at = cmdline_cursor();
    if (close_quote != 0 && at > 0 && cmdline_text()[at - 1] == close_quote) cmdline_erase_back();
    const char* separator = env_var_value("JORPSEPARATOR");
    cmdline_insert_text(separator ? separator : "/");
}

// Past the last name (or before the first) the typed word comes back and
// the next key starts the cycle anew; so it does when a name does not fit,
// rather than the word being lost.
static void cmdline_complete_insert() {
    while (cmdline_cursor() > cmdline_word_start)
        cmdline_erase_back();
    if (!cmdline_name || cmdline_insert_text(cmdline_name) != CMDLINE_OK) {
        cmdline_insert_text(cmdline_typed_word);
        cmdline_completing = false;
        return;
    }
    if (is_directory(cmdline_name)) cmdline_add_separator();
}

void cmdline_complete(int action) {
    if (action != EDIT_EXPAND_NAMES && cmdline_completing) {
        char* name = const_cast<char*>(cmdline_name);
        cmdline_name = action == EDIT_COMPLETE_NEXT ? namelist_next(&cmdline_name_list, name)
                                                    : namelist_prev(&cmdline_name_list, name);
    } else if (!cmdline_complete_start(action)) {
        return;
    }
    cmdline_complete_insert();
}
