// Key binding tables: every default key of both built-in tables through the
// lookup, the order of tables and the markers that stop or pass a lookup,
// placeholders rewritten when a table is added, the editing-key lookup with
// its push-back, and the variables of key files.
#include "commands/key_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "base/environment.h"
#include "commands/default_bindings.h"
#include "support/env.h"
#include "support/modules.h"
#include "terminal/keyboard.h"

namespace {

class KeyTablesTest : public testing::Test {
  protected:
    void SetUp() override { reset_modules(); }
    // Tables added by a test live for the rest of its process, as at run time.
    void add(KeyTableList list, const std::string& bytes) {
        tables.push_back(bytes);
        std::string& stored = tables.back();
        // An ASSERT here returns only from add, not from the test that called it.
        ASSERT_EQ(keytab_add(list, reinterpret_cast<unsigned char*>(stored.data()), stored.size()),
                  0);
    }
    std::vector<int> pushed_back() {
        std::vector<int> keys;
        // Drains the push-back through next_key, so the keys come out in the order they would be
        // read.
        while ((pushed_back_count() > 0))
            keys.push_back(next_key());
        return keys;
    }
    std::deque<std::string> tables;
};

int lookup(KeyTableList list, const std::string& typed, std::string* string = nullptr) {
    const unsigned char* out = nullptr;
    int code = keytab_lookup(list, reinterpret_cast<const unsigned char*>(typed.c_str()), &out);
    // A null string is reported as "(none)", so bindings with and without strings can both be
    // compared as text.
    if (string) *string = out ? reinterpret_cast<const char*>(out) : "(none)";
    return code;
}

TEST_F(KeyTablesTest, EveryDefaultCommandKey) {
    const std::vector<Binding>& bindings = default_command_bindings();
    // The count pins the size of the default list, so adding or removing a binding means updating
    // it.
    EXPECT_EQ(bindings.size(), 115u);
    for (const Binding& b : bindings) {
        SCOPED_TRACE(testing::PrintToString(b.keys));
        std::string string;
        EXPECT_EQ(lookup(KEYTAB_COMMANDS, b.keys, &string), b.action);
        EXPECT_EQ(string, b.string ? b.string : "(none)");
        // For every multi-key binding, its first key alone must give ACT_PREFIX, since a longer
        // sequence is still waiting.
        if (b.keys.size() > 1) {
            EXPECT_EQ(lookup(KEYTAB_COMMANDS, b.keys.substr(0, 1)), ACT_PREFIX);
        }
    }
}

TEST_F(KeyTablesTest, EveryDefaultEditKey) {
    const std::vector<Binding>& bindings = default_edit_bindings();
    EXPECT_EQ(bindings.size(), 35u);
    for (const Binding& b : bindings) {
        SCOPED_TRACE(testing::PrintToString(b.keys));
        EXPECT_EQ(lookup(KEYTAB_EDIT, b.keys), b.action);
    }
}

TEST_F(KeyTablesTest, UnboundKeys) {
    // Each sequence is either a prefix followed by a key that nothing binds after it, or keys that
    // no entry binds.
    const std::string unbound[] = {"x", ":z", ESC + "z", UP + "x", "\xE0\x3C", "ZY"};
    for (const std::string& keys : unbound) {
        SCOPED_TRACE(testing::PrintToString(keys));
        EXPECT_EQ(lookup(KEYTAB_COMMANDS, keys), ACT_INVALID);
    }
    // ESC and ":" on their own begin longer bindings, so they give ACT_PREFIX rather than
    // ACT_INVALID.
    EXPECT_EQ(lookup(KEYTAB_COMMANDS, ESC), ACT_PREFIX);
    EXPECT_EQ(lookup(KEYTAB_COMMANDS, ":"), ACT_PREFIX);
    EXPECT_EQ(lookup(KEYTAB_EDIT, "a"), ACT_INVALID);
    // With no variables added, the user-variable list finds nothing.
    EXPECT_EQ(lookup(KEYTAB_USER_VARS, "a"), ACT_INVALID);
}

TEST_F(KeyTablesTest, SpecialKeyBytes) {
    EXPECT_STREQ(reinterpret_cast<const char*>(special_key_bytes(SPECIAL_CTRL_DELETE)), "\xE0\x93");
    EXPECT_STREQ(reinterpret_cast<const char*>(special_key_bytes(SPECIAL_CTRL_BACKSPACE)), "\x7f");
    EXPECT_STREQ(reinterpret_cast<const char*>(special_key_bytes(SPECIAL_CTRL_K)), "\x0b");
    // Numbers with no key defined give null rather than bytes.
    for (int number : {0, 17, 20, 39, 41, 255})
        EXPECT_EQ(special_key_bytes(number), nullptr) << number;
}

std::string entry(const std::string& key, int action) {
    return key + std::string(1, '\0') + char(action);
}
std::string entry(const std::string& key, int action, const std::string& string) {
    return key + std::string(1, '\0') + char(action | ACT_WITH_STRING) + string +
           std::string(1, '\0');
}
// The length byte counts the whole placeholder, so length - 3 filler bytes of 1 follow the three
// header bytes. For example, placeholder(SPECIAL_CTRL_K, 4) is the mark, the number, 4 and one
// filler byte.
std::string placeholder(int number, int length = 6) {
    std::string p = {char(SPECIAL_KEY_MARK), char(number), char(length)};
    return p + std::string(length - 3, '\x01');
}

TEST_F(KeyTablesTest, AddingRewritesPlaceholders) {
    std::string bytes = entry("a" + placeholder(SPECIAL_UP), ACT_QUIT) +
                        entry(placeholder(20), ACT_HELP) +
                        entry(placeholder(SPECIAL_CTRL_K, 4), ACT_VERSION, "x");
    // A 6-byte placeholder after "a" makes a 9-byte first entry. Number 20 has no key here, as
    // SpecialKeyBytes shows. The last entry uses the short four-byte form with a string.
    add(KEYTAB_COMMANDS, bytes);
    const std::string& stored = tables.back();
    // After adding, the placeholder is replaced by the key's two bytes and a zero ending the key.
    // The room left before the action byte is filled with 0x7f, so the entry keeps its nine bytes
    // and the entries after it stay in place.
    EXPECT_EQ(stored.substr(0, 9), std::string("a\xE0\x48\0\x7f\x7f\x7f\x7f", 8) + char(ACT_QUIT));
    EXPECT_EQ(lookup(KEYTAB_COMMANDS, "a" + UP), ACT_QUIT);
    // A key this keyboard cannot give is stored as the byte 255.
    EXPECT_EQ(lookup(KEYTAB_COMMANDS, "\xff"), ACT_HELP);
    std::string string;
    EXPECT_EQ(lookup(KEYTAB_COMMANDS, ctrl('K'), &string), ACT_VERSION);
    EXPECT_EQ(string, "x");
    // A null table of length zero is accepted with 0.
    EXPECT_EQ(keytab_add(KEYTAB_COMMANDS, nullptr, 0), 0);
}

TEST_F(KeyTablesTest, BrokenEntryEndsItsTable) {
    const std::string broken[] = {
        std::string("ab", 2),                   // no key end
        std::string("a\0", 2),                  // no action byte
        entry("a", ACT_QUIT | ACT_WITH_STRING), // a string without its end
        std::string("\x0b\x03\x09\x01", 4),     // placeholder longer than the table
        std::string("\x0b\x03", 2),             // placeholder cut short
        std::string("\x0b\x03\x01\0\x18", 5),   // placeholder length below 3
    };
    for (const std::string& bytes : broken) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        // Each case resets first, so it sees only its own added table.
        reset_modules();
        // The entry before the fault is kept and the broken one binds
        // nothing (read leniently, the last would bind Up to quit).
        add(KEYTAB_COMMANDS, entry("x", ACT_HELP) + bytes);
        EXPECT_EQ(lookup(KEYTAB_COMMANDS, "x"), ACT_HELP);
        EXPECT_EQ(lookup(KEYTAB_COMMANDS, "q"), ACT_QUIT);
        EXPECT_EQ(lookup(KEYTAB_COMMANDS, UP), ACT_LINE_BACK);
    }
}

TEST_F(KeyTablesTest, OrderOfTablesAndMarkers) {
    struct Case {
        const char* name;
        std::string table;
        std::string typed;
        int action;
    };
    // ACT_INVALID in a table passes the lookup on to the older tables, while ACT_DISABLED stops it
    // with ACT_INVALID. The stop marker answers ACT_INVALID for any key not found before it, and
    // ACT_NONE comes back as a real binding. A prefix of a longer entry wins over an exact entry
    // listed after it and over the built-in q.
    const Case cases[] = {
        {"a newer table wins", entry("q", ACT_HELP), "q", ACT_HELP},
        {"a prefix hides a later exact entry", entry("ab", ACT_HELP) + entry("a", ACT_QUIT), "a",
         ACT_PREFIX},
        {"a prefix hides the lower tables", entry("qx", ACT_HELP), "q", ACT_PREFIX},
        {"code 100 falls through", entry("q", ACT_INVALID), "q", ACT_QUIT},
        {"code 102 disables", entry("q", ACT_DISABLED), "q", ACT_INVALID},
        {"the stop marker hides the lower tables", entry("x", ACT_HELP) + entry("", ACT_STOP), "q",
         ACT_INVALID},
        {"keys before the stop marker still work", entry("x", ACT_HELP) + entry("", ACT_STOP), "x",
         ACT_HELP},
        {"a stopped key", entry("q", ACT_STOP), "q", ACT_INVALID},
        {"a longer sequence past a stop", entry("q", ACT_STOP), "qq", ACT_INVALID},
        {"ACT_NONE is a binding", entry("q", ACT_NONE), "q", ACT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_modules();
        // Each case adds one table above the built-in ones, where q binds ACT_QUIT.
        add(KEYTAB_COMMANDS, c.table);
        EXPECT_EQ(lookup(KEYTAB_COMMANDS, c.typed), c.action);
    }
}

TEST_F(KeyTablesTest, EditKeyAction) {
    struct Case {
        const char* name;
        std::vector<int> keys; // the first key, then the keys that wait
        int flags;
        int action;
        std::vector<int> pushed_back;
    };
    // The lead value that comes before a special key's code, as in {SPECIAL, 72}.
    const int SPECIAL = KEY_SPECIAL_LEAD;
    // Keys the match leaves unread stay pushed back, as 'x' does after the erase key. For an
    // unbound ESC sequence the ESC is dropped and the following keys are given back, a special
    // key's lead included. With EDITKEY_PEEK, the keys after the first come back even on a match.
    // The NO_CURSOR, NO_HISTORY and NO_COMPLETE flags turn their keys into ACT_INVALID, and
    // {SPECIAL, 77} under NO_CURSOR leaves only 77 to be read.
    const Case cases[] = {
        {"erase key", {8, 'x'}, 0, EDIT_RUBOUT, {'x'}},
        {"kill key", {21}, 0, EDIT_KILL_LINE, {}},
        {"one key", {9}, 0, EDIT_COMPLETE_NEXT, {}},
        {"a sequence", {27, 'b', 'x'}, 0, EDIT_WORD_LEFT, {'x'}},
        {"a special key", {SPECIAL, 72}, 0, EDIT_HISTORY_BACK, {}},
        {"ESC and a special key", {27, SPECIAL, 75}, 0, EDIT_WORD_LEFT, {}},
        {"unbound ESC sequence: the second key again", {27, 'z', 'y'}, 0, ACT_INVALID, {'z', 'y'}},
        {"unbound ESC then a special key keeps its mark",
         {27, SPECIAL, 72},
         0,
         ACT_INVALID,
         {SPECIAL, 72}},
        {"unbound key", {'a'}, 0, ACT_INVALID, {}},
        {"peek gives back the keys", {27, 'b'}, EDITKEY_PEEK, EDIT_WORD_LEFT, {'b'}},
        {"no cursor", {SPECIAL, 77}, EDITKEY_NO_CURSOR, ACT_INVALID, {77}},
        {"no cursor leaves words alone", {27, 'w'}, EDITKEY_NO_CURSOR, EDIT_WORD_RIGHT, {}},
        {"no history", {27, 'k'}, EDITKEY_NO_HISTORY, ACT_INVALID, {'k'}},
        {"no completion", {12}, EDITKEY_NO_COMPLETE, ACT_INVALID, {}},
        {"no completion, back tab", {SPECIAL, 15}, EDITKEY_NO_COMPLETE, ACT_INVALID, {15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_modules();
        // The keys after the first are pushed back last first, so next_key hands them out in their
        // written order.
        for (size_t i = c.keys.size(); i > 1; i--)
            push_back_key(c.keys[i - 1]);
        EXPECT_EQ(edit_key_action(c.keys[0], c.flags), c.action);
        EXPECT_EQ(pushed_back(), c.pushed_back);
    }
}

TEST_F(KeyTablesTest, EditStringsArePushedBackUnlessPeeking) {
    add(KEYTAB_EDIT, entry("\x1b"
                           "a",
                           EDIT_LINE_END, "ok"));
    push_back_key('a');
    // The bound string "ok" is pushed back as keys to be read in place of the sequence.
    EXPECT_EQ(edit_key_action(27, 0), EDIT_LINE_END);
    EXPECT_EQ(pushed_back(), (std::vector<int>{'o', 'k'}));
    push_back_key('a');
    // Peeking leaves the string out and gives back the 'a' that was read instead.
    EXPECT_EQ(edit_key_action(27, EDITKEY_PEEK), EDIT_LINE_END);
    EXPECT_EQ(pushed_back(), (std::vector<int>{'a'}));
}

TEST_F(KeyTablesTest, EndlessPrefixIsCutOff) {
    // The binding is 40 'a's. One key is passed directly and 39 wait, so all 40 are there, yet the
    // lookup gives up with ACT_INVALID before the binding completes.
    add(KEYTAB_EDIT, entry(std::string(40, 'a'), EDIT_LINE_END));
    for (int i = 0; i < 39; i++)
        push_back_key('a');
    EXPECT_EQ(edit_key_action('a', 0), ACT_INVALID);
    // Nothing is lost: every key read is given back.
    EXPECT_EQ(pushed_back().size(), 39u);
}

TEST_F(KeyTablesTest, VariablesFromKeyFilesAndEnvironment) {
    struct Case {
        const char* name;
        const char* user;   // value in the user key file, or null
        const char* env;    // value in the environment, or null
        const char* system; // value in a system key file, or null
        const char* result;
    };
    // The cases give the order. A user-file value wins, even an empty one. Next comes a non-empty
    // environment value, then the system file. An empty environment value is used only when no
    // file has the name, and with none of them the result is null.
    const Case cases[] = {
        {"user file wins", "u", "e", "s", "u"},
        {"environment over system file", nullptr, "e", "s", "e"},
        {"system file when unset", nullptr, nullptr, "s", "s"},
        {"system file when empty", nullptr, "", "s", "s"},
        {"an empty user value wins", "", "e", "s", ""},
        {"empty when nothing else", nullptr, "", nullptr, ""},
        {"nowhere", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_modules();
        // A longer name first: a name that begins another must still be found.
        std::string decoy = entry("JORPTESTVARX", VAR_DEFINED, "decoy");
        if (c.user) add(KEYTAB_USER_VARS, decoy + entry("JORPTESTVAR", VAR_DEFINED, c.user));
        if (c.system) add(KEYTAB_SYSTEM_VARS, decoy + entry("JORPTESTVAR", VAR_DEFINED, c.system));
        set_test_env("JORPTESTVAR", c.env);
        const char* value = env_var_value("JORPTESTVAR");
        if (c.result)
            EXPECT_STREQ(value, c.result);
        else
            EXPECT_EQ(value, nullptr);
    }
    // The variable used by the cases is removed so later tests in the same process do not see it.
    unsetenv("JORPTESTVAR");
}

} // namespace
