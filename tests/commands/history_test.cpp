// The history file: round trips, its name, the size of the saved lists,
// hostile files read back, and saves that fail without harming the file
// that was there before.
#include "commands/history.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/env.h"
#include "support/modules.h"
#include "support/run_jorp.h"

namespace {

// Files that do not start with this line load no entries. A first line that only begins with it,
// such as ".jorp-history-file: v2", is still accepted.
const std::string HEADER = ".jorp-history-file:\n";

// Each test gets its own temporary directory, and JORPHISTFILE points at "hist" inside it.
// JORPHISTSIZE is removed so the default list size applies. reset_modules runs last, after the
// variables are in place.
class HistoryTest : public testing::Test {
  protected:
    void SetUp() override {
        unsetenv("JORPHISTSIZE");
        file = dir.path() + "/hist";
        setenv("JORPHISTFILE", file.c_str(), 1);
        reset_modules();
    }
    // Removes both variables so that tests outside this fixture do not inherit them.
    void TearDown() override {
        unsetenv("JORPHISTFILE");
        unsetenv("JORPHISTSIZE");
    }
    // Without history_mark_modified a list is not written. NothingToSave adds an entry unmarked,
    // and history_save then creates no file.
    void add(HistoryList* list, const std::vector<std::string>& entries) {
        for (const std::string& e : entries)
            history_add(list, e.c_str());
        history_mark_modified(list);
    }
    // What a fresh run would load from the file.
    void reload() {
        // RoundTrip relies on this dropping what was only held in memory: the examine list, filled
        // before the save, comes back empty.
        history_init();
        history_load();
    }
    TempDir dir;
    std::string file;
};

// The entries, oldest first, as recall walks them.
std::vector<std::string> entries(HistoryList* list) {
    // Selects the list before stepping through it, then steps back one entry at a time until
    // history_step gives an empty string. That empty string is a safe end mark because empty
    // entries are dropped on load.
    history_select(list);
    std::vector<std::string> newest_first;
    for (const char* e = history_step(list, -1); *e; e = history_step(list, -1))
        newest_first.push_back(e);
    // The walk runs newest first, so the vector is reversed to compare in the order the entries
    // were added.
    return {newest_first.rbegin(), newest_first.rend()};
}

// numbered(3) gives e1, e2, e3, oldest first.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> v;
    for (int i = 1; i <= count; i++)
        v.push_back("e" + std::to_string(i));
    return v;
}

// The entries cover quotes, a backslash, a tab, multibyte UTF-8 and a lone quote. The commands
// ".shell" and ".search" look like section lines, but they must come back as entries. The file
// must be created with mode 0600.
TEST_F(HistoryTest, RoundTrip) {
    const std::vector<std::string> patterns = {"a\"b", "back\\slash", "tab\there",
                                               "caf\xC3\xA9 \xE4\xB8\x80", "\""};
    const std::vector<std::string> commands = {"ls -l 'x y'", "echo \"$HOME\"\\n", ".shell",
                                               ".search"};
    add(search_history, patterns);
    add(shell_history, commands);
    add(examine_history, {"never saved"});
    ASSERT_EQ(history_save(), 0);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    reload();
    EXPECT_EQ(entries(search_history), patterns);
    EXPECT_EQ(entries(shell_history), commands);
    EXPECT_TRUE(entries(examine_history).empty());
}

// "-" and "/dev/null" mean no file, shown by an empty name. An empty JORPHISTFILE falls back to
// HOME/.jorphst, and without a usable HOME there is no name.
TEST_F(HistoryTest, FileName) {
    struct Case {
        const char* histfile; // null: unset
        const char* home;
        std::string name;
    };
    const Case cases[] = {
        {"/x/h", "/home/u", "/x/h"},
        {"back\\slash", "/home/u", "back\\slash"},
        {"-", "/home/u", ""},
        {"/dev/null", "/home/u", ""},
        {"", "/home/u", "/home/u/.jorphst"},
        {nullptr, "/home/u", "/home/u/.jorphst"},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
    };
    const char* saved_home = std::getenv("HOME");
    std::string home_before = saved_home ? saved_home : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.histfile ? c.histfile : "(unset)");
        set_test_env("JORPHISTFILE", c.histfile);
        set_test_env("HOME", c.home);
        EXPECT_EQ(history_file_name(), c.name);
    }
    setenv("HOME", home_before.c_str(), 1);
}

// An unset, "0" or unreadable value keeps the default of 100, and "-1" saves nothing. " 7x" is
// read as 7 despite the blank and the trailing letter. A value that overflows keeps all 150
// entries.
TEST_F(HistoryTest, ListSize) {
    struct Case {
        const char* size;
        size_t written;
    };
    const Case cases[] = {
        {nullptr, 100},
        {"0", 100},
        {"abc", 100},
        {"-1", 0},
        {"2", 2},
        {" 7x", 7},
        {"99999999999999999999", 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size ? c.size : "(unset)");
        // add appends, so the lists are emptied before each case.
        reset_modules();
        set_test_env("JORPHISTSIZE", c.size);
        add(search_history, numbered(150));
        add(shell_history, numbered(150));
        ASSERT_EQ(history_save(), 0);
        reload();
        std::vector<std::string> all = numbered(150);
        // This is the last c.written entries. For a size of 2 it is e149, e150; for 0 it is empty.
        std::vector<std::string> newest(all.end() - c.written, all.end());
        EXPECT_EQ(entries(search_history), newest);
        EXPECT_EQ(entries(shell_history), newest);
    }
}

TEST_F(HistoryTest, HostileFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> search;
    };
    // The rest of the line after 510 characters would look like an entry.
    std::string long_line = "\"" + std::string(510, 'a') + "\"tail";
    const Case cases[] = {
        {"no header", ".search\n\"x\n", {}},
        {"entries before a section", HEADER + "\"x\n.search\n\"y\n", {"y"}},
        {"no newline at the end", HEADER + ".search\n\"x\n\"y", {"x", "y"}},
        {"a NUL cuts the line",
         HEADER + ".search\n\"a" + std::string(1, '\0') + "b\n\"c\n",
         {"a", "c"}},
        {"carriage returns", HEADER + ".search\r\n\"x\r\n", {"x"}},
        {"a long line: its head only",
         HEADER + ".search\n" + long_line + "\n\"z\n",
         {std::string(510, 'a'), "z"}},
        {"a section name must be whole", HEADER + ".searchx\n\"x\n", {}},
        {"empty entries are dropped", HEADER + ".search\n\"\n\"x\n\"x\n", {"x"}},
        {"other lines", HEADER + "junk\n.search\n#\"x\n\"y\n", {"y"}},
        {"a header that only begins the line", ".jorp-history-file: v2\n.search\n\"x\n", {"x"}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file and loads it as a fresh run would.
        dir.write("hist", c.bytes);
        reload();
        EXPECT_EQ(entries(search_history), c.search);
    }
}

TEST_F(HistoryTest, LineBreaksInEntriesAreNotWritten) {
    // An entry holding \n or \r is not written at all, so "two\n.shell" cannot start a section
    // when the file is read back.
    add(search_history, {"one", "two\n.shell", "three\r"});
    add(shell_history, {"cmd"});
    ASSERT_EQ(history_save(), 0);
    reload();
    EXPECT_EQ(entries(search_history), (std::vector<std::string>{"one"}));
    EXPECT_EQ(entries(shell_history), (std::vector<std::string>{"cmd"}));
}

TEST_F(HistoryTest, NothingToSave) {
    history_add(search_history, "not accepted this run");
    EXPECT_EQ(history_save(), 0);
    EXPECT_NE(access(file.c_str(), F_OK), 0);
    // With /dev/null as the file, the save reports success and leaves the character device in
    // place.
    setenv("JORPHISTFILE", "/dev/null", 1);
    add(search_history, {"x"});
    EXPECT_EQ(history_save(), 0);
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(HistoryTest, NotAFile) {
    // A directory as the file makes the save return 1 and leaves the directory as it was.
    setenv("JORPHISTFILE", dir.path().c_str(), 1);
    history_load();
    add(search_history, {"x"});
    EXPECT_EQ(history_save(), 1);
    struct stat st;
    ASSERT_EQ(stat(dir.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // A FIFO nobody writes to: loading must not wait for it.
    std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("JORPHISTFILE", fifo.c_str(), 1);
    reload();
    EXPECT_TRUE(entries(search_history).empty());
    add(search_history, {"x"});
    EXPECT_EQ(history_save(), 1);
}

TEST_F(HistoryTest, FailedSaveKeepsTheOldFile) {
    std::string old = HEADER + ".search\n\"old\n.shell\n";
    dir.write("hist", old);
    history_load();
    add(search_history, numbered(100));
    // The file system fills up half-way through the write.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limit = {64, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_EQ(history_save(), 1);
    // The limit is restored before the file is read back, so the check itself is not cut short.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(read_file(file), old);
    // No half-written file is left beside it.
    std::string listing;
    FILE* ls = popen(("ls -A '" + dir.path() + "'").c_str(), "r");
    for (int c; (c = getc(ls)) != EOF;)
        listing += static_cast<char>(c);
    pclose(ls);
    EXPECT_EQ(listing, "hist\n");
}

TEST_F(HistoryTest, ReadOnlyFileIsNotReplaced) {
    // This is skipped as root, because the save would then succeed on a 0400 file.
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    std::string old = HEADER + ".search\n\"old\n";
    dir.write("hist", old);
    ASSERT_EQ(chmod(file.c_str(), 0400), 0);
    add(search_history, {"new"});
    // The directory is writable, yet the save fails and the read-only file keeps its bytes.
    EXPECT_EQ(history_save(), 1);
    EXPECT_EQ(read_file(file), old);
}

TEST_F(HistoryTest, SymbolicLinkStaysALink) {
    std::string target = dir.write("real", HEADER);
    ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
    add(shell_history, {"make"});
    // Both section lines are written even though the search list is empty.
    ASSERT_EQ(history_save(), 0);
    struct stat st;
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(target), HEADER + ".search\n.shell\n\"make\n");
}

} // namespace
