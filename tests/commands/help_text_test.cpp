// The help text: its form (plain ASCII, overstrike only, no line wider
// than 79 columns, its length the constant beside it) and its agreement
// with the tables as built: every key of the command and edit tables and
// every option letter and long name has a help line, and every key and
// option a help line names is bound. The checks are shown to fail on a
// key or an option that has no line.
#include "commands/help_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "commands/key_tables.h"
#include "settings/option_table.h"
#include "support/modules.h"
#include "terminal/keyboard.h"

namespace {

// One line of the help with overstrike resolved, and for each column
// whether it is emphasised (bold or underlined).
struct HelpLine {
    std::string text;
    std::vector<bool> emphasis;
};

std::vector<HelpLine> resolve(const std::string& help) {
    std::vector<HelpLine> lines(1);
    for (size_t i = 0; i < help.size(); i++) {
        HelpLine& line = lines.back();
        if (help[i] == '\n') {
            lines.emplace_back();
        } else if (i + 2 < help.size() && help[i + 1] == '\b') {
            line.text += help[i + 2];
            line.emphasis.push_back(true);
            i += 2;
        } else {
            line.text += help[i];
            line.emphasis.push_back(false);
        }
    }
    lines.pop_back(); // after the last newline
    return lines;
}

std::string help_string() {
    return std::string(help_text, static_cast<size_t>(help_text_length));
}

// The lines from the heading `from` up to the heading `to` (the end when
// empty).
std::vector<HelpLine> section(const std::vector<HelpLine>& all, const std::string& from,
                              const std::string& to) {
    std::vector<HelpLine> out;
    bool inside = false;
    for (const HelpLine& l : all) {
        size_t first = l.text.find_first_not_of(' ');
        std::string trimmed = first == std::string::npos ? "" : l.text.substr(first);
        if (trimmed == from) inside = true;
        if (!to.empty() && trimmed == to) inside = false;
        if (inside) out.push_back(l);
    }
    return out;
}

// The alternatives of a key column: separated by two blanks or more.
std::vector<std::string> alternatives(const std::string& column) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < column.size()) {
        size_t start = column.find_first_not_of(' ', i);
        if (start == std::string::npos) break;
        size_t end = column.find("  ", start);
        if (end == std::string::npos) end = column.size();
        out.push_back(column.substr(start, end - start));
        i = end;
    }
    return out;
}

// The keys of a command alternative: up to its placeholder (emphasised)
// or the first blank.
std::string key_part(const HelpLine& l, size_t column, const std::string& alternative) {
    size_t n = 0;
    while (n < alternative.size() && alternative[n] != ' ' && !l.emphasis[column + n])
        n++;
    return alternative.substr(0, n);
}

// The key names of the lines of a command section (keys from column 2 to
// the "*" column) or of the line-editing section (keys from column 1 up
// to the description in column 44).
std::set<std::string> named_keys(const std::vector<HelpLine>& lines, size_t first, size_t width) {
    std::set<std::string> keys;
    for (const HelpLine& l : lines) {
        // Separators start left of the keys; notes and descriptions right.
        if (l.text.size() <= first || l.text[first] == ' ') continue;
        if (l.text.find_first_not_of(' ') < first) continue;
        std::string column = l.text.substr(first, width);
        size_t at = 0;
        for (const std::string& alt : alternatives(column)) {
            at = column.find(alt, at);
            keys.insert(key_part(l, first + at, alt));
            at += alt.size();
        }
    }
    return keys;
}

struct SpecialName {
    int scan;
    const char* name;
};

const SpecialName SPECIAL_NAMES[] = {
    {72, "UpArrow"},  {80, "DownArrow"}, {75, "LeftArrow"},   {77, "RightArrow"},
    {71, "Home"},     {79, "End"},       {73, "PageUp"},      {81, "PageDown"},
    {82, "Insert"},   {83, "Delete"},    {115, "^LeftArrow"}, {116, "^RightArrow"},
    {147, "^Delete"}, {59, "F1"},        {15, "BackTab"},
};

struct ByteName {
    int byte;
    const char* name;
};

const ByteName BYTE_NAMES[] = {
    {27, "ESC-"}, {13, "CR"}, {' ', "SPACE"}, {9, "TAB"}, {8, "BACKSPACE"}, {127, "^BACKSPACE"},
};

// How the help writes a key sequence as the keyboard delivers it.
std::string key_name(const std::string& keys) {
    std::string name;
    for (size_t i = 0; i < keys.size(); i++) {
        int c = static_cast<unsigned char>(keys[i]);
        std::string part(1, static_cast<char>(c));
        if (c < 32) part = std::string("^") + static_cast<char>(c + 64);
        for (const ByteName& b : BYTE_NAMES)
            if (b.byte == c) part = b.name;
        if (c == KBD_SPECIAL_LEAD && i + 1 < keys.size()) {
            int scan = static_cast<unsigned char>(keys[++i]);
            part = "special " + std::to_string(scan);
            for (const SpecialName& s : SPECIAL_NAMES)
                if (s.scan == scan) part = s.name;
        }
        name += part;
    }
    return name;
}

// The keys a name stands for; the longest name that fits is read first.
std::string key_bytes(const std::string& name) {
    std::string keys;
    size_t i = 0;
    while (i < name.size()) {
        std::string best_keys(1, name[i]);
        size_t best = 1;
        auto try_name = [&](const std::string& n, const std::string& k) {
            if (n.size() > best && name.compare(i, n.size(), n) == 0) {
                best = n.size();
                best_keys = k;
            }
        };
        for (const ByteName& b : BYTE_NAMES)
            try_name(b.name, std::string(1, static_cast<char>(b.byte)));
        for (const SpecialName& s : SPECIAL_NAMES)
            try_name(s.name,
                     std::string{static_cast<char>(KBD_SPECIAL_LEAD), static_cast<char>(s.scan)});
        if (name[i] == '^' && i + 1 < name.size() && name[i + 1] >= '@' && name[i + 1] <= '_')
            try_name(name.substr(i, 2), std::string(1, static_cast<char>(name[i + 1] - 64)));
        keys += best_keys;
        i += best;
    }
    return keys;
}

int lookup(KeyTableList list, const std::string& keys) {
    const unsigned char* string = nullptr;
    return keytab_lookup(list, reinterpret_cast<const unsigned char*>(keys.c_str()), &string);
}

struct Bound {
    std::string keys;
    int action;
};

// Every key sequence bound in a list, found through the lookup alone.
void walk(KeyTableList list, const std::string& prefix, std::vector<Bound>* out) {
    for (int b = 1; b < 256; b++) {
        std::string keys = prefix + static_cast<char>(b);
        int action = lookup(list, keys);
        if (action == ACT_PREFIX && keys.size() < 4) walk(list, keys, out);
        if (action != ACT_PREFIX && action != ACT_INVALID) out->push_back({keys, action});
    }
}

// The commands that go on to read typed text or a key: a help line may
// show what is typed after their keys.
bool reads_more(int action) {
    for (int a :
         {ACT_OPTION_TOGGLE, ACT_OPTION_SHOW, ACT_GOTO_MARK, ACT_MARK_SET, ACT_SHELL,
          ACT_SEARCH_FORW, ACT_SEARCH_BACK, ACT_FILTER, ACT_EXAMINE, ACT_START_CMD, ACT_PIPE}) {
        if (a == action) return true;
    }
    return false;
}

// A key named by a command line: bound as a whole, or its first keys bound
// to a command that reads the rest.
bool command_named_is_bound(const std::string& name) {
    std::string keys = key_bytes(name);
    int action = lookup(KEYTAB_COMMANDS, keys);
    if (action != ACT_INVALID && action != ACT_PREFIX) return true;
    for (size_t n = keys.size() - 1; n > 0; n--) {
        if (reads_more(lookup(KEYTAB_COMMANDS, keys.substr(0, n)))) return true;
    }
    return false;
}

const char* const COMMAND_SECTIONS_END = "OPTIONS";
const char* const NUMBER_NOTE = "the digits 0 to 9 and may hold a decimal";

std::set<std::string> command_keys_of(const std::string& help) {
    std::vector<HelpLine> lines =
        section(resolve(help), "SUMMARY OF JORP COMMANDS", COMMAND_SECTIONS_END);
    return named_keys(lines, 2, 18);
}

std::set<std::string> edit_keys_of(const std::string& help) {
    return named_keys(section(resolve(help), "LINE EDITING", ""), 1, 43);
}

// The command keys of the tables that the help does not name.
std::vector<std::string> commands_missing(const std::string& help) {
    std::set<std::string> named = command_keys_of(help);
    std::vector<Bound> bound;
    walk(KEYTAB_COMMANDS, "", &bound);
    std::vector<std::string> missing;
    for (const Bound& b : bound) {
        bool covered = named.count(key_name(b.keys)) != 0 ||
                       (b.action == ACT_NUMBER && help.find(NUMBER_NOTE) != std::string::npos);
        if (!covered) missing.push_back(key_name(b.keys));
    }
    return missing;
}

// The options of the table whose letters and names have no line.
std::vector<std::string> options_missing(const std::string& help) {
    std::set<std::string> shorts, longs;
    for (const HelpLine& l : section(resolve(help), "OPTIONS", "LINE EDITING")) {
        if (l.text.rfind("  -", 0) != 0 && l.text.rfind("      .", 0) != 0) continue;
        size_t at = 0;
        while ((at = l.text.find_first_not_of(' ', at)) != std::string::npos) {
            size_t end = l.text.find(' ', at);
            std::string word = l.text.substr(at, end == std::string::npos ? end : end - at);
            at = end;
            if (word.rfind("--", 0) == 0)
                longs.insert(word.substr(0, word.find('=')));
            else if (word.size() == 2 && word[0] == '-')
                shorts.insert(word);
        }
    }
    std::vector<std::string> missing;
    auto want = [&](const std::set<std::string>& in, const std::string& name) {
        if (in.count(name) == 0) missing.push_back(name);
    };
    for (const OptionSpec* o = option_table; o->letter != 0; o++) {
        bool three = opt_kind(o) == OPT_THREEWAY;
        if (o->letter != OPT_NO_LETTER) want(shorts, std::string("-") + o->letter);
        if (three) want(shorts, std::string("-") + static_cast<char>(o->letter - 32));
        for (const char* const* n = o->long_names; *n != nullptr; n++) {
            want(longs, std::string("--") + *n);
            std::string upper = *n;
            for (char& c : upper)
                c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            if (three) want(longs, "--" + upper);
        }
    }
    for (const std::string& s : shorts) {
        if (opt_find_letter(s[1]) == nullptr) missing.push_back("unknown " + s);
    }
    for (const std::string& l : longs) {
        const char* cursor = l.c_str() + 2;
        const char* name = nullptr;
        if (opt_find_long(&cursor, &name, nullptr) == nullptr || *cursor != 0 ||
            std::strlen(name) != l.size() - 2)
            missing.push_back("unknown " + l);
    }
    return missing;
}

// The help without its lines that hold text.
std::string without_line(const std::string& help, const std::string& text) {
    size_t at = help.find(text);
    if (at == std::string::npos) return help;
    size_t start = help.rfind('\n', at) + 1;
    size_t end = help.find('\n', at);
    return help.substr(0, start) + help.substr(end + 1);
}

class HelpTextTest : public testing::Test {
  protected:
    void SetUp() override { reset_modules(); }
};

TEST_F(HelpTextTest, PlainAsciiOverstrikeAndNarrowLines) {
    std::string help = help_string();
    ASSERT_EQ(help.size(), std::strlen(help_text));
    for (size_t i = 0; i < help.size(); i++) {
        unsigned char c = static_cast<unsigned char>(help[i]);
        ASSERT_TRUE(c == '\n' || c == '\b' || (c >= ' ' && c < 127)) << "byte " << i;
        if (c != '\b') continue;
        // Bold is c BS c, underline _ BS c.
        ASSERT_TRUE(i > 0 && i + 1 < help.size()) << "byte " << i;
        EXPECT_TRUE(help[i - 1] == help[i + 1] || help[i - 1] == '_') << "byte " << i;
    }
    std::vector<HelpLine> lines = resolve(help);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front().text, "");
    EXPECT_EQ(lines[lines.size() - 1].text, "");
    EXPECT_EQ(lines[lines.size() - 2].text, "");
    EXPECT_NE(lines[lines.size() - 3].text, "");
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_LE(lines[i].text.size(), 79u) << "line " << i + 1 << ": " << lines[i].text;
    EXPECT_EQ(help.back(), '\n');
}

// Commands: keys from column 2, "*" or a blank in column 20, the
// description from column 23. Options: the long forms from column 16, the
// description below from column 18. Editing keys: the description from
// column 44.
TEST_F(HelpTextTest, ColumnsOfCommandOptionAndEditingLines) {
    std::vector<HelpLine> all = resolve(help_string());
    for (const HelpLine& l : section(all, "SUMMARY OF JORP COMMANDS", COMMAND_SECTIONS_END)) {
        if (l.text.size() <= 20 || l.text.find_first_not_of(' ') != 2) continue;
        EXPECT_TRUE(l.text[20] == '*' || l.text[20] == ' ') << l.text;
        EXPECT_EQ(l.text.substr(19, 1) + l.text.substr(21, 2), "   ") << l.text;
        EXPECT_NE(l.text[23], ' ') << l.text;
    }
    for (const HelpLine& l : section(all, "OPTIONS", "LINE EDITING")) {
        if (l.text.rfind("  -", 0) == 0 || l.text.rfind("      .", 0) == 0) {
            EXPECT_EQ(l.text.substr(15, 3), " --") << l.text;
        } else if (l.text.size() > 18 && l.text.find_first_not_of(' ') == 18) {
            continue;
        } else if (!l.text.empty()) {
            EXPECT_TRUE(l.text.find_first_not_of(' ') < 2 || l.text.find_first_not_of(' ') >= 8)
                << l.text;
        }
    }
    for (const HelpLine& l : section(all, "LINE EDITING", "")) {
        if (l.text.size() <= 44 || l.text.find_first_not_of(' ') != 1) continue;
        EXPECT_EQ(l.text.substr(42, 2), "  ") << l.text;
        EXPECT_NE(l.text[44], ' ') << l.text;
    }
}

TEST_F(HelpTextTest, EveryCommandKeyHasALineAndEveryLineIsBound) {
    std::string help = help_string();
    EXPECT_EQ(commands_missing(help), std::vector<std::string>{});
    for (const std::string& name : command_keys_of(help))
        EXPECT_TRUE(command_named_is_bound(name)) << name;
}

TEST_F(HelpTextTest, EveryEditKeyHasALineAndEveryLineIsBound) {
    std::string help = help_string();
    std::set<std::string> named = edit_keys_of(help);
    std::vector<Bound> bound;
    walk(KEYTAB_EDIT, "", &bound);
    for (const Bound& b : bound)
        EXPECT_EQ(named.count(key_name(b.keys)), 1u) << key_name(b.keys);
    EXPECT_EQ(named.count(key_name(std::string(1, static_cast<char>(erase_key)))), 1u);
    EXPECT_EQ(named.count(key_name(std::string(1, static_cast<char>(kill_line_key)))), 1u);
    for (const std::string& name : named) {
        std::string keys = key_bytes(name);
        int c = static_cast<unsigned char>(keys[0]);
        bool erase_or_kill = keys.size() == 1 && (c == erase_key || c == kill_line_key);
        int action = lookup(KEYTAB_EDIT, keys);
        EXPECT_TRUE(erase_or_kill || (action != ACT_INVALID && action != ACT_PREFIX)) << name;
    }
}

TEST_F(HelpTextTest, EveryOptionHasALineAndEveryLineIsAnOption) {
    EXPECT_EQ(options_missing(help_string()), std::vector<std::string>{});
}

// The checks above are not empty: a binding or an option line taken away
// from the other side is found.
TEST_F(HelpTextTest, AKeyOrOptionWithoutALineIsFound) {
    std::string help = help_string();
    static unsigned char extra[] = {'W', 0, ACT_VERSION};
    ASSERT_EQ(keytab_add(KEYTAB_COMMANDS, extra, sizeof extra), 0);
    EXPECT_EQ(commands_missing(help), std::vector<std::string>{"W"});
    EXPECT_EQ(commands_missing(without_line(help, "  :d  ")),
              (std::vector<std::string>{":d", "W"}));
    std::vector<std::string> options = options_missing(without_line(help, "--follow-name"));
    EXPECT_EQ(options, std::vector<std::string>{"--follow-name"});
}

} // namespace
