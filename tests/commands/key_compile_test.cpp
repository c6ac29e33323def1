// jorpkey's compiler: the built-in bindings written as a source compile to
// the built-in tables byte for byte, the forms of the language become the
// stored entries, and every fault is named with its line.
#include "commands/key_compile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/key_format.h"
#include "commands/key_tables.h"
#include "support/run_jorp.h"

namespace {

// The sections of a compiled file, as the key-file reader walks them.
std::vector<KeyfileSection> sections_of(std::string file) {
    std::vector<KeyfileSection> sections;
    KeyfileCursor cursor;
    // The string arrives as a by-value copy, so its buffer can be passed to the reader as
    // non-const bytes without altering the caller's file.
    auto* bytes = reinterpret_cast<unsigned char*>(file.data());
    EXPECT_TRUE(keyfile_has_magic(bytes, file.size()));
    // When the header cannot be walked, an empty list comes back, and the callers' section-count
    // checks then fail instead of reading on.
    if (!keyfile_sections(bytes, file.size(), &cursor)) return sections;
    unsigned char type;
    unsigned char* start;
    size_t length;
    int found;
    // Each call that returns 1 yields one section. Any other value ends the loop, and only 0
    // counts as a clean end, so a fault after some good sections still fails the test.
    while ((found = keyfile_next_section(&cursor, &type, &start, &length)) == 1)
        sections.push_back({type, std::string(reinterpret_cast<char*>(start), length)});
    EXPECT_EQ(found, 0);
    return sections;
}

// The string is built from a pointer and a length, so the zero bytes inside the table (one ends
// every key) are kept rather than cutting the copy short.
std::string builtin(KeyTableList list) {
    size_t length;
    const unsigned char* bytes = keytab_builtin(list, &length);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// The shipped source must compile without errors to exactly two sections, commands then editing.
// Each must equal the built-in table byte for byte, so a change to either side breaks this.
TEST(KeyCompileTest, DefaultSourceIsTheBuiltInTables) {
    std::string source = read_file(JORP_SOURCE_DIR "/docs/default_keys.txt");
    std::string file;
    std::vector<std::string> errors;
    ASSERT_TRUE(keycomp_compile(source, "default_keys.txt", &file, &errors))
        << testing::PrintToString(errors);
    std::vector<KeyfileSection> sections = sections_of(file);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].type, KEYFILE_COMMANDS);
    EXPECT_EQ(sections[0].bytes, builtin(KEYTAB_COMMANDS));
    EXPECT_EQ(sections[1].type, KEYFILE_EDITING);
    EXPECT_EQ(sections[1].bytes, builtin(KEYTAB_EDIT));
}

std::string placeholder(int number) {
    // The length byte counts the whole placeholder: three header bytes (mark, key number, length)
    // plus three filler bytes of 1, giving 6.
    return std::string{char(SPECIAL_KEY_MARK), char(number), 6, 1, 1, 1};
}
// One table entry is the key bytes, a zero ending the key, then the action byte. So entry("ab",
// ACT_QUIT) is the four bytes 'a', 'b', 0, ACT_QUIT.
std::string entry(const std::string& key, int action) {
    return key + std::string(1, '\0') + char(action);
}
// With a string, the action byte also carries ACT_WITH_STRING, and the zero-terminated string
// follows it.
std::string entry(const std::string& key, int action, const std::string& string) {
    return key + std::string(1, '\0') + char(action | ACT_WITH_STRING) + string +
           std::string(1, '\0');
}

TEST(KeyCompileTest, FormsOfTheLanguage) {
    struct Case {
        const char* name;
        std::string source;
        std::vector<KeyfileSection> sections;
    };
    // Expected sections are given as a type byte ('c', 'e' or 'v') and their bytes. In the string
    // case the raw trailing blanks are dropped but the escaped \s stays a space, so "a^Gb\s  "
    // becomes a, 0x07, b, space. The stop marker is an entry with an empty key.
    const Case cases[] = {
        {"printable keys and an action", "[commands]\nab quit\n", {{'c', entry("ab", ACT_QUIT)}}},
        {"control keys, either case",
         "[commands]\n^X^v examine\n^? none\n",
         {{'c', entry("\x18\x16", ACT_EXAMINE) + entry("\x7f", ACT_NONE)}}},
        {"backslash escapes",
         "[commands]\n\\e\\t\\n\\r\\\\\\^\\#\\s repaint\n",
         {{'c', entry("\x1b\t\n\r\\^# ", ACT_REPAINT)}}},
        {"special keys",
         "[editing]\n\\e<left> word-left\n<ctrl-bs> rubout-word\n",
         {{'e', entry("\x1b" + placeholder(SPECIAL_LEFT), EDIT_WORD_LEFT) +
                    entry(placeholder(SPECIAL_CTRL_BACKSPACE), EDIT_RUBOUT_WORD)}}},
        {"^K is written as its placeholder",
         "[commands]\n^K line-back\n",
         {{'c', entry(placeholder(SPECIAL_CTRL_K), ACT_LINE_BACK)}}},
        {"a '<' that names no key is itself",
         "[commands]\n< goto-line\n<= goto-end\n\\e< help\n",
         {{'c', entry("<", ACT_GOTO_LINE) + entry("<=", ACT_GOTO_END) + entry("\x1b<", ACT_HELP)}}},
        {"a string with escapes, trailing blanks dropped",
         "[commands]\n\\e/ search-forw a^Gb\\s  \n",
         {{'c', entry("\x1b/", ACT_SEARCH_FORW,
                      "a\x07"
                      "b ")}}},
        {"markers",
         "[commands]\nq disabled\nv invalid\nstop\n",
         {{'c', entry("q", ACT_DISABLED) + entry("v", ACT_INVALID) + entry("", ACT_STOP)}}},
        {"variables",
         "[variables]\nJORPHISTFILE = /tmp/h x \nEMPTY=\n",
         {{'v', entry("JORPHISTFILE", VAR_DEFINED, "/tmp/h x") + entry("EMPTY", VAR_DEFINED, "")}}},
        {"comments, blank lines, CRLF, sections in order, empty ones left out",
         "# keys\n\n  [editing]\r\n\t# more\n^G abort-line\r\n[commands]\n[variables]\n[commands]\n"
         "x quit\n",
         {{'e', entry("\x07", EDIT_ABORT_LINE)}, {'c', entry("x", ACT_QUIT)}}},
    };
    // ASSERT returns from the whole test function, so the first case that fails to compile ends
    // the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file;
        std::vector<std::string> errors;
        ASSERT_TRUE(keycomp_compile(c.source, "k", &file, &errors))
            << testing::PrintToString(errors);
        std::vector<KeyfileSection> sections = sections_of(file);
        ASSERT_EQ(sections.size(), c.sections.size());
        for (size_t i = 0; i < sections.size(); i++) {
            EXPECT_EQ(sections[i].type, c.sections[i].type);
            EXPECT_EQ(sections[i].bytes, c.sections[i].bytes);
        }
    }
}

TEST(KeyCompileTest, FaultsNameTheLine) {
    struct Case {
        std::string source;
        std::vector<std::string> errors;
    };
    std::string full_section = "[commands]\n";
    for (int i = 0; i < 4095 / 5; i++)
        full_section += "aaa none\n"; // 5 bytes each: 4095 in all
    const Case cases[] = {
        {"[commands]\nx no-such-action\n", {"keys.txt:2: unknown action \"no-such-action\""}},
        {"[commands]\nx cursor-left\n", {"keys.txt:2: unknown action \"cursor-left\""}},
        {"[commands]\n\\q quit\n^1 quit\nx^ quit\n",
         {"keys.txt:2: bad key notation \"\\q\"", "keys.txt:3: bad key notation \"^1\"",
          "keys.txt:4: bad key notation \"^\""}},
        {"[commands]\n^@ quit\n", {"keys.txt:2: bad key notation \"^@\""}},
        {"[commands]\n<upp> quit\n", {"keys.txt:2: unknown key \"<upp>\""}},
        {"[commands]\nx quit a\\zb\n", {"keys.txt:2: bad string notation \"\\z\""}},
        {"[commands]\nx\n", {"keys.txt:2: no action after \"x\""}},
        {"[command]\n", {"keys.txt:1: unknown section \"[command]\""}},
        {"x quit\n", {"keys.txt:1: a line before the first [section]"}},
        {"[commands]\nx stop now\n", {"keys.txt:2: \"stop\" takes no string"}},
        {"[commands]\nx\x01 quit\n", {"keys.txt:2: a control character in a key: write it as ^X"}},
        {"[variables]\nJORP -i\n9X = 1\nA-B = 1\n",
         {"keys.txt:2: no \"=\" in NAME = value", "keys.txt:3: bad variable name \"9X\"",
          "keys.txt:4: bad variable name \"A-B\""}},
        {full_section, {}},
        {full_section + "b quit\nc quit\n", {"keys.txt:821: section over 4095 bytes"}},
        {full_section + "[commands]\nb quit\n", {}},
    };
    for (const Case& c : cases) {
        // Only the first 40 characters name a case, since the full-section sources run to
        // thousands of bytes.
        SCOPED_TRACE(c.source.substr(0, 40));
        std::string file;
        std::vector<std::string> errors;
        // Success must be reported exactly when no error is expected, and the error list must
        // match in full and in order.
        EXPECT_EQ(keycomp_compile(c.source, "keys.txt", &file, &errors), c.errors.empty());
        EXPECT_EQ(errors, c.errors);
    }
}

} // namespace
