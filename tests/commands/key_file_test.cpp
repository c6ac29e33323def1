// Key files read into the key tables: a compiled file binds what the
// built-in tables bind, sections go to their lists, and a broken file is
// refused without reading past its bytes, keeping what came before the
// fault and the built-in bindings.
#include "commands/key_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/environment.h"
#include "base/process.h"
#include "commands/default_bindings.h"
#include "commands/key_compile.h"
#include "commands/key_format.h"
#include "commands/key_tables.h"
#include "support/env.h"
#include "support/modules.h"
#include "support/run_jorp.h"

namespace {

// Calling reset_modules before each test keeps tables read by an earlier test from answering
// lookups in the next.
class KeyFileTest : public testing::Test {
  protected:
    void SetUp() override { reset_modules(); }
    // Reads bytes as a key file.
    int read(const std::string& bytes, int system = 0) {
        // Writes the bytes to a file named "keys" in the temporary directory and returns
        // keyfile_read's result. As the tests expect, that is 0 when the file is taken, 1 for a
        // missing file or secure mode, and -1 when it is refused.
        return keyfile_read(dir.write("keys", bytes).c_str(), system);
    }
    TempDir dir;
};

// typed.c_str() supplies the zero that ends the typed key; any bound string is discarded.
int lookup(KeyTableList list, const std::string& typed) {
    const unsigned char* string = nullptr;
    return keytab_lookup(list, reinterpret_cast<const unsigned char*>(typed.c_str()), &string);
}

std::string compile(const std::string& source) {
    std::string file;
    std::vector<std::string> errors;
    // A compile error fails the test, but the file is still returned, so the caller carries on
    // with whatever was produced.
    EXPECT_TRUE(keycomp_compile(source, "k", &file, &errors)) << testing::PrintToString(errors);
    return file;
}

std::string entry(const std::string& key, int action) {
    return key + std::string(1, '\0') + char(action);
}

// The layout written by hand, so that it can be wrong.
std::string section(char type, const std::string& bytes, size_t length) {
    // The length follows the type byte as two base-64 digits, low digit first. A length of 3 gives
    // 3, 0, and 4095 gives 63, 63, the most two digits can hold. The length is passed apart from
    // the bytes so that a test can write one that does not match.
    return std::string(1, type) + char(length % 64) + char(length / 64) + bytes;
}
// The magic begins with a zero byte, so its length has to be given or the string would be empty.
const std::string MAGIC("\0M+G", 4);

// Each table ends with the stop marker, so that no lookup reaches the
// built-in tables: every answer comes from the compiled file.
TEST_F(KeyFileTest, CompiledDefaultsBindLikeTheBuiltInTables) {
    std::string source = read_file(JORP_SOURCE_DIR "/docs/default_keys.txt");
    size_t editing = source.find("[editing]");
    ASSERT_NE(editing, std::string::npos);
    // A stop entry goes at the end of each section: just before "[editing]" and at the end of the
    // file.
    source = source.substr(0, editing) + "stop\n" + source.substr(editing) + "stop\n";
    ASSERT_EQ(read(compile(source)), 0);
    for (KeyTableList list : {KEYTAB_COMMANDS, KEYTAB_EDIT}) {
        const std::vector<Binding>& bindings =
            list == KEYTAB_COMMANDS ? default_command_bindings() : default_edit_bindings();
        for (const Binding& b : bindings) {
            SCOPED_TRACE(testing::PrintToString(b.keys));
            const unsigned char* string = nullptr;
            EXPECT_EQ(keytab_lookup(list, reinterpret_cast<const unsigned char*>(b.keys.c_str()),
                                    &string),
                      b.action);
            EXPECT_STREQ(reinterpret_cast<const char*>(string), b.string);
        }
        // Past the stop marker, a key the file does not bind, such as x, is invalid in both lists
        // instead of reaching a lower table.
        EXPECT_EQ(lookup(list, "x"), ACT_INVALID);
    }
}

TEST_F(KeyFileTest, SectionsGoToTheirLists) {
    std::string file = compile("[commands]\nx quit\n[editing]\nx line-end\n"
                               "[variables]\nJORPKFTEST = user\n");
    // The user file's variable outranks the environment. After a reset, the same file read as a
    // system file loses to the environment, and its value shows only once the environment value is
    // removed.
    ASSERT_EQ(read(file), 0);
    EXPECT_EQ(lookup(KEYTAB_COMMANDS, "x"), ACT_QUIT);
    EXPECT_EQ(lookup(KEYTAB_EDIT, "x"), EDIT_LINE_END);
    set_test_env("JORPKFTEST", "environment");
    EXPECT_STREQ(env_var_value("JORPKFTEST"), "user");
    reset_modules();
    ASSERT_EQ(read(file, 1), 0);
    EXPECT_STREQ(env_var_value("JORPKFTEST"), "environment");
    set_test_env("JORPKFTEST", nullptr);
    EXPECT_STREQ(env_var_value("JORPKFTEST"), "user");
}

TEST_F(KeyFileTest, SecureModeAndMissingFiles) {
    // secure_mode is a global. A file read while it is set returns 1 and binds nothing, and the
    // flag is cleared before the rest of the test.
    secure_mode = 1;
    EXPECT_EQ(read(compile("[commands]\nx quit\n")), 1);
    EXPECT_EQ(lookup(KEYTAB_COMMANDS, "x"), ACT_INVALID);
    secure_mode = 0;
    // A missing path returns 1, while the temporary directory's own path returns -1.
    EXPECT_EQ(keyfile_read((dir.path() + "/none").c_str(), 0), 1);
    EXPECT_EQ(keyfile_read(dir.path().c_str(), 0), -1);
}

TEST_F(KeyFileTest, BrokenFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        bool x_bound; // x quits: the table before the fault stays
    };
    // A valid three-byte commands section binding x. It comes before each fault so the test can
    // see whether sections before the fault are kept.
    const std::string good = section('c', entry("x", ACT_QUIT), 3);
    // Well-formed files end with an 'x' end section and then "End", and the bytes between those
    // two are not read, so "qqq" there is harmless. A wrong trailer, a missing 'x', or a section
    // length reaching into the trailer gets the file refused. A placeholder cut off by its
    // section's end still lets the file be taken.
    const Case cases[] = {
        {"empty", "", -1, false},
        {"2 bytes", std::string("x\0", 2), -1, false},
        {"3 bytes, old form", std::string("x\0\x18", 3), 0, true},
        {"3 bytes without a 0", "xyz", -1, false},
        {"old form without a final 0", entry("x", ACT_QUIT) + "ab", -1, false},
        {"magic alone", MAGIC, -1, false},
        {"wrong trailer", MAGIC + good + "xENd", -1, false},
        {"no end section", MAGIC + good + "End", -1, true},
        {"a section past the end", MAGIC + good + section('e', "ab", 40) + "xEnd", -1, true},
        {"a section over the trailer", MAGIC + good + section('e', "a", 4) + "End", -1, true},
        {"a length byte cut off",
         MAGIC + good +
             "e\x01"
             "End",
         -1, true},
        {"unknown section type", MAGIC + good + "q" + "xEnd", -1, true},
        {"a length digit that is no base-64 digit",
         MAGIC + good + std::string("c\x40\x00", 3) + std::string(64, 'y') + "xEnd", -1, true},
        {"a section ending inside a placeholder",
         MAGIC + good + section('c', entry("y", ACT_HELP) + "\x0b\x03\x06\x01", 7) + "xEnd", 0,
         true},
        {"nothing after the end section is read", MAGIC + good + "x" + "qqqEnd", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the built-in tables, so x is bound only if the file's first
        // section was kept.
        reset_modules();
        EXPECT_EQ(read(c.bytes), c.result);
        EXPECT_EQ(lookup(KEYTAB_COMMANDS, "x"), c.x_bound ? ACT_QUIT : ACT_INVALID);
        // The built-in bindings for q and UP must survive every case, whether the file is taken or
        // refused.
        EXPECT_EQ(lookup(KEYTAB_COMMANDS, "q"), ACT_QUIT);
        EXPECT_EQ(lookup(KEYTAB_COMMANDS, UP), ACT_LINE_BACK);
    }
}

// Random entries, as an old-form table and as a section of each kind, and
// random bytes between the magic and the trailer: taken or refused, never
// read past (the buffer is exactly the file's size, so the sanitizer build
// sees any read beyond it, when the table is added or looked up).
TEST_F(KeyFileTest, RandomBytes) {
    // A fixed seed makes every round repeatable.
    std::mt19937 random(17);
    auto random_bytes = [&](size_t size) {
        std::string bytes(size, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() % 4 == 0 ? random() % 16 : random());
        return bytes;
    };
    const char types[] = {'c', 'e', 'v'};
    for (int round = 0; round < 96; round++) {
        SCOPED_TRACE(round);
        reset_modules();
        // Between 1 and KEYFILE_SECTION_MAX bytes, never empty.
        std::string entries = random_bytes(1 + random() % KEYFILE_SECTION_MAX);
        int kind = round % 3;
        std::string file;
        // The old form is the raw entries with a final zero and no magic.
        if (kind == 0) file = entries + std::string(1, '\0');
        if (kind == 1)
            file = MAGIC + section(types[round % 9 / 3], entries, entries.size()) + "xEnd";
        if (kind == 2) file = MAGIC + random_bytes(4096) + "End";
        // round % 2 alternates between reading as a user file and as a system file.
        int result = read(file, round % 2);
        // Random entries in a well-formed frame must be taken. Random bytes in place of sections
        // may be taken or refused, and no other result is allowed.
        if (kind != 2)
            EXPECT_EQ(result, 0);
        else
            EXPECT_TRUE(result == 0 || result == -1);
        // The results are ignored: these lookups and the variable read only walk the added tables,
        // so the sanitizer can catch a read past their end.
        for (const Binding& b : default_command_bindings())
            lookup(KEYTAB_COMMANDS, b.keys);
        for (const Binding& b : default_edit_bindings())
            lookup(KEYTAB_EDIT, b.keys);
        env_var_value("JORPKFTEST");
    }
}

TEST_F(KeyFileTest, EveryLaterFileComesFirst) {
    std::string prefix = dir.path() + "/prefix";
    std::string home = dir.path() + "/home";
    // The prefix gets bin and etc directories, and home gets a directory of its own.
    ASSERT_EQ(system(("mkdir -p " + prefix + "/bin " + prefix + "/etc " + home).c_str()), 0);
    dir.write("prefix/bin/.sysjorp", compile("[commands]\na help\nb help\nc help\n"));
    dir.write("prefix/etc/sysjorp", compile("[commands]\na version\nb version\n"));
    dir.write("home/.jorp", compile("[commands]\na quit\n"));
    set_test_env("HOME", home.c_str());
    // Both variables are cleared so the test's own environment takes no part.
    set_test_env("JORPKEY", nullptr);
    set_test_env("JORPKEY_SYSTEM", nullptr);
    keyfile_startup(prefix.c_str());
    // The results give the precedence. The home file outranks etc/sysjorp, which outranks
    // bin/.sysjorp, which outranks the built-in table that still answers d.
    EXPECT_EQ(lookup(KEYTAB_COMMANDS, "a"), ACT_QUIT);
    EXPECT_EQ(lookup(KEYTAB_COMMANDS, "b"), ACT_VERSION);
    EXPECT_EQ(lookup(KEYTAB_COMMANDS, "c"), ACT_HELP);
    EXPECT_EQ(lookup(KEYTAB_COMMANDS, "d"), ACT_HALF_FORW);
}

} // namespace
