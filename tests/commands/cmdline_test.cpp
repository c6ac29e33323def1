// The command line: editing as key sequences and the text and cursor they
// leave, the sideways scroll of a long line, UTF-8 characters and special
// keys, history recall, and file-name completion in a directory of its own.
#include "commands/cmdline.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/process.h"
#include "commands/history.h"
#include "support/captured_fd.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "text/charset.h"

namespace {

using Keys = std::vector<int>;

// Joins two key lists; with the overloads below, a literal string can stand on either side, as in
// "abc" + LEFT + "x".
Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Each byte of text becomes one key, read as unsigned char so that bytes from 0x80 up give keys
// 128 to 255 and a multi-byte UTF-8 character gives one key per byte.
Keys operator+(Keys a, const std::string& text) {
    for (unsigned char c : text)
        a.push_back(c);
    return a;
}
Keys operator+(const std::string& text, const Keys& b) {
    return Keys{} + text + b;
}
// A key list from a string alone, for cases that hold no special key to start the sum.
Keys text(const std::string& t) {
    return Keys{} + t;
}

// A special key arrives as two keys, KEY_SPECIAL_LEAD and then a code, and the editor is fed them
// in that order.
const Keys LEFT = {KEY_SPECIAL_LEAD, 75}, RIGHT = {KEY_SPECIAL_LEAD, 77};
const Keys UP = {KEY_SPECIAL_LEAD, 72}, DOWN = {KEY_SPECIAL_LEAD, 80};
const Keys HOME = {KEY_SPECIAL_LEAD, 71}, END = {KEY_SPECIAL_LEAD, 79};
const Keys DELETE = {KEY_SPECIAL_LEAD, 83}, INSERT = {KEY_SPECIAL_LEAD, 82};
const Keys CTRL_LEFT = {KEY_SPECIAL_LEAD, 115}, PAGE_UP = {KEY_SPECIAL_LEAD, 73};
const Keys BACK_TAB = {KEY_SPECIAL_LEAD, 15};
// KILL and BS quit only on an empty line, while ABORT quits and empties the line even with text in
// it, as the cases below show.
const Keys BS = {8}, KILL = {21}, TAB = {9}, CTRL_O = {15}, CTRL_L = {12}, CTRL_V = {22},
           ABORT = {7};
// 127 rubs out the word before the cursor, or only the blanks when blanks come first; ESC followed
// by 8 does the same.
const Keys CTRL_BACKSPACE = {127};
// ESC and one character: the two-key form of several editing commands, such as ESC b for word
// left.
Keys esc(char c) {
    return {27, c};
}

// Each case starts on a 24 by 80 screen with the prompt ":", so cursor columns below start at 1.
class CmdlineTest : public testing::Test {
  protected:
    void SetUp() override {
        reset_modules_on_screen(24, 80);
        cmdline_reset_column();
        cmdline_put_prompt(":");
    }
    // Feeds the keys as the command loop would; the result of the last.
    int type(const Keys& keys) {
        // Pushed in reverse, the keys come back from next_key first to last.
        for (size_t i = keys.size(); i > 0; i--)
            push_back_key(keys[i - 1]);
        int result = CMDLINE_OK;
        while ((pushed_back_count() > 0)) {
            result = cmdline_key(next_key());
            // After every key the cursor stays left of the last column, however long the line.
            EXPECT_LT(cmdline_cursor_column(), screen_width);
        }
        // Only the last key's result comes back: in "a literal special key is refused" the refused
        // LEFT is followed by "c", so CMDLINE_OK is expected.
        return result;
    }
    // Captures standard output, where the line is drawn, so a test can read what was written.
    CapturedFd screen{1};
};

// One editing case: the keys, the text and cursor they leave, the result of the last key, and the
// flags given to cmdline_set_history.
struct EditCase {
    const char* name;
    Keys keys;
    const char* text;
    // A byte offset into the text: after a three-byte character and "x" it is 4.
    int cursor;
    int result;
    int flags;
};

// Compares text and cursor only; callers check the result themselves.
void check(const EditCase& c) {
    EXPECT_STREQ(cmdline_text(), c.text);
    EXPECT_EQ(cmdline_cursor(), c.cursor);
}

// Cases run in one fixture, each after cmdline_reset. Examples: "5" then BS under
// CMDLINE_QUIT_ON_ERASE quits as the line goes empty, while "56" then BS leaves "5"; a NUL after
// CTRL_V is refused, so the BS that follows removes "b" and leaves "a".
TEST_F(CmdlineTest, EditingActions) {
    const EditCase cases[] = {
        {"typing", text("abc"), "abc", 3, CMDLINE_OK, 0},
        {"left and insert", "abc" + LEFT + "x", "abxc", 3, CMDLINE_OK, 0},
        {"ESC h, ESC l", "abc" + esc('h') + esc('h') + esc('l'), "abc", 2, CMDLINE_OK, 0},
        {"right at the end", "abc" + RIGHT, "abc", 3, CMDLINE_OK, 0},
        {"left at the start", "a" + HOME + LEFT, "a", 0, CMDLINE_OK, 0},
        {"word left", "ab cd  ef" + esc('b'), "ab cd  ef", 7, CMDLINE_OK, 0},
        {"word left over blanks", "ab cd  ef" + esc('b') + CTRL_LEFT, "ab cd  ef", 3, CMDLINE_OK,
         0},
        {"word left, ESC Left", "ab cd" + Keys{27} + LEFT, "ab cd", 3, CMDLINE_OK, 0},
        {"word right", "ab  cd" + HOME + esc('w'), "ab  cd", 4, CMDLINE_OK, 0},
        {"insert key does nothing", "ab" + INSERT + esc('i'), "ab", 2, CMDLINE_OK, 0},
        {"delete here", "abc" + HOME + DELETE, "bc", 0, CMDLINE_OK, 0},
        {"delete here, ESC x", "abc" + HOME + esc('x'), "bc", 0, CMDLINE_OK, 0},
        {"delete at the end", "abc" + DELETE, "abc", 3, CMDLINE_OK, 0},
        {"line start and end", "abc" + HOME + "x" + END + "y", "xabcy", 5, CMDLINE_OK, 0},
        {"ESC 0 and ESC $", "abc" + esc('0') + "x" + esc('$') + "y", "xabcy", 5, CMDLINE_OK, 0},
        {"rubout", "abc" + BS, "ab", 2, CMDLINE_OK, 0},
        {"rubout in the middle", "abc" + LEFT + BS, "ac", 1, CMDLINE_OK, 0},
        {"rubout to empty", "a" + BS, "", 0, CMDLINE_OK, 0},
        {"rubout on an empty line quits", "a" + BS + BS, "", 0, CMDLINE_QUIT, 0},
        {"rubout at the start quits, text after it", "abc" + HOME + BS, "abc", 0, CMDLINE_QUIT, 0},
        {"quit on erase", "5" + BS, "", 0, CMDLINE_QUIT, CMDLINE_QUIT_ON_ERASE},
        {"quit on erase, text left", "56" + BS, "5", 1, CMDLINE_OK, CMDLINE_QUIT_ON_ERASE},
        {"kill", "abc" + LEFT + KILL, "", 0, CMDLINE_OK, 0},
        {"kill with quit on erase", "abc" + KILL, "", 0, CMDLINE_QUIT, CMDLINE_QUIT_ON_ERASE},
        {"kill on an empty line", KILL, "", 0, CMDLINE_QUIT, 0},
        {"rubout word: the word", "ab cd" + CTRL_BACKSPACE, "ab ", 3, CMDLINE_OK, 0},
        {"rubout word: the blanks only", "ab  " + CTRL_BACKSPACE, "ab", 2, CMDLINE_OK, 0},
        {"rubout word, ESC ^H", "ab cd" + Keys{27, 8}, "ab ", 3, CMDLINE_OK, 0},
        {"rubout word at the start", "ab" + HOME + CTRL_BACKSPACE, "ab", 0, CMDLINE_OK, 0},
        {"delete word", "ab cd" + HOME + esc('X'), " cd", 0, CMDLINE_OK, 0},
        {"delete word: the blanks only", "ab  cd" + HOME + esc('X') + esc('X'), "cd", 0, CMDLINE_OK,
         0},
        {"abort", "abc" + ABORT, "", 0, CMDLINE_QUIT, 0},
        {"literal next", "a" + CTRL_V + BS + Keys{1} + ABORT, "a\b\a", 3, CMDLINE_OK, 0},
        {"an unbound ESC sequence is typed", "a" + esc('z'), "a\x1bz", 3, CMDLINE_OK, 0},
        {"keys as text", Keys{27} + BS + ABORT, "\x1b\b\a", 3, CMDLINE_OK, CMDLINE_KEYS_AS_TEXT},
        {"an unbound special key is refused", "ab" + PAGE_UP, "ab", 2, CMDLINE_ERROR, 0},
        {"a literal special key is refused", "ab" + CTRL_V + LEFT + "c", "abc", 3, CMDLINE_OK, 0},
        {"cursor keys with no history list", "ab" + UP, "ab", 2, CMDLINE_ERROR, 0},
        {"a NUL is refused", "ab" + CTRL_V + Keys{0} + Keys{8}, "a", 1, CMDLINE_OK, 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        cmdline_reset();
        // No history list, so UP and DOWN give CMDLINE_ERROR; the flags vary per case.
        cmdline_set_history(nullptr, c.flags);
        EXPECT_EQ(type(c.keys), c.result);
        check(c);
        EXPECT_FALSE((pushed_back_count() > 0));
    }
}

TEST_F(CmdlineTest, ControlCharactersAreDrawnInTheirPrintableForm) {
    // Drops what SetUp drew, so only the recalled line and the typed key are examined.
    screen.take();
    // A history entry holding ESC and BEL, bytes a terminal would act on.
    history_add(shell_history, "a\x1b[31mb\x07");
    cmdline_set_history(shell_history, 0);
    // CTRL_V makes the BS a literal byte in the line rather than a rubout.
    type(UP + CTRL_V + BS);
    out_flush();
    std::string drawn = screen.take();
    EXPECT_NE(drawn.find("aESC[31mb^G"), std::string::npos) << testing::PrintToString(drawn);
    EXPECT_NE(drawn.find("^H"), std::string::npos);
    // Neither raw byte sequence may reach the screen.
    EXPECT_EQ(drawn.find("\x1b[31m"), std::string::npos);
    EXPECT_EQ(drawn.find('\a'), std::string::npos);
    // "ESC" takes three columns, "^G" and "^H" two each.
    EXPECT_EQ(cmdline_cursor_column(), 1 + 1 + 3 + 4 + 1 + 2 + 2);
}

// A full line refuses a further byte at the end and, after HOME, at the start alike, and the text
// stays as it was.
TEST_F(CmdlineTest, LineIsFullAt510Bytes) {
    EXPECT_EQ(type(text(std::string(CMDLINE_MAX_TEXT, 'a'))), CMDLINE_OK);
    EXPECT_EQ(type(text("b")), CMDLINE_ERROR);
    EXPECT_EQ(std::string(cmdline_text()), std::string(CMDLINE_MAX_TEXT, 'a'));
    EXPECT_EQ(type(HOME + "b"), CMDLINE_ERROR);
    EXPECT_EQ(cmdline_length(), CMDLINE_MAX_TEXT);
}

// cmdline_cursor counts bytes here: KO_KAI and "x" leave 4. A broken sequence is dropped when a
// byte that cannot continue it arrives, while a stray continuation byte or an overlong form is
// refused with CMDLINE_ERROR.
TEST_F(CmdlineTest, Utf8Characters) {
    cs_select_named("utf-8", 1);
    const std::string KO_KAI = "\xE0\xB8\x81"; // U+0E01, whose first byte is 0xE0
    const std::string E_ACUTE = "e\xCC\x81";   // e and a composing acute
    const EditCase cases[] = {
        {"a character beginning with 0xE0", text(KO_KAI + "x"), "\xE0\xB8\x81x", 4, CMDLINE_OK, 0},
        {"special keys beside it", KO_KAI + LEFT + "a" + END + "b" + HOME + DELETE,
         "\xE0\xB8\x81"
         "b",
         0, CMDLINE_OK, 0},
        {"left over a composing character", E_ACUTE + "x" + LEFT + LEFT, "e\xCC\x81x", 0,
         CMDLINE_OK, 0},
        {"rubout takes the composing character along", E_ACUTE + BS, "", 0, CMDLINE_OK, 0},
        {"broken sequence: the byte after it is typed",
         text("\xE0\xB8"
              "a"),
         "a", 1, CMDLINE_OK, 0},
        {"stray continuation byte", text("a\x80"), "a", 1, CMDLINE_ERROR, 0},
        {"overlong form", text("\xC0\xAF"), "", 0, CMDLINE_ERROR, 0},
        {"a special key breaks a sequence", "\xE0\xB8" + HOME + "a", "a", 1, CMDLINE_OK, 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        cmdline_reset();
        cmdline_set_history(nullptr, 0);
        EXPECT_EQ(type(c.keys), c.result);
        check(c);
    }
    cmdline_reset();
    type(text(KO_KAI + E_ACUTE + "\xE4\xB8\x80"));
    // Nine bytes give a length of 4, so cmdline_length does not count bytes.
    EXPECT_EQ(cmdline_length(), 4);
    // ":" then one column each for the Thai letter and e, none for the
    // accent, two for the wide character.
    EXPECT_EQ(cmdline_cursor_column(), 1 + 1 + 1 + 2);
}

// In latin1 0xE0 is a whole character, not the start of a UTF-8 sequence, so LEFT and BS remove it
// alone and leave "H".
TEST_F(CmdlineTest, ByteModeTakesA224AsACharacter) {
    cs_select_named("latin1", 1);
    EXPECT_EQ(type(text("\xE0H")), CMDLINE_OK);
    EXPECT_STREQ(cmdline_text(), "\xE0H");
    EXPECT_EQ(type(UP), CMDLINE_ERROR);
    EXPECT_EQ(type(LEFT + BS), CMDLINE_OK);
    EXPECT_STREQ(cmdline_text(), "H");
}

// Width 20 and 60 letters: the cursor ends at 60 with the view starting past 40, and HOME brings
// the view back to offset 0 and column 1, just after ":".
TEST_F(CmdlineTest, LongLineScrollsSideways) {
    screen_width = 20;
    std::string line;
    for (int i = 0; i < 60; i++)
        line += static_cast<char>('a' + i % 26);
    type(text(line));
    EXPECT_EQ(cmdline_cursor(), 60);
    EXPECT_GT(cmdline_first_shown(), 40);
    EXPECT_LT(cmdline_cursor_column(), 19);
    type(HOME);
    EXPECT_EQ(cmdline_first_shown(), 0);
    EXPECT_EQ(cmdline_cursor_column(), 1);
    type(END);
    EXPECT_EQ(cmdline_cursor(), 60);
    // Back over the left edge: the picture scrolls the other way.
    for (int i = 0; i < 30; i++)
        type(LEFT);
    EXPECT_EQ(cmdline_cursor(), 30);
    EXPECT_LE(cmdline_first_shown(), 30);
    EXPECT_GE(cmdline_cursor_column(), 1);
    // KILL on a line with text empties it with CMDLINE_OK; only on an empty line does it quit.
    EXPECT_EQ(type(KILL), CMDLINE_OK);
    EXPECT_EQ(cmdline_first_shown(), 0);
    EXPECT_EQ(cmdline_cursor_column(), 1);
}

TEST_F(CmdlineTest, WideCharacterAtTheRightEdge) {
    cs_select_named("utf-8", 1);
    screen_width = 10;
    // With width 10, ":" and seven letters put the cursor at column 8.
    type(text("abcdefg"));
    EXPECT_EQ(cmdline_cursor_column(), 8);
    // Two more columns would reach the last one, which is never written.
    type(text("\xE4\xB8\x80"));
    EXPECT_GT(cmdline_first_shown(), 0);
    EXPECT_LE(cmdline_cursor_column(), 9);
    // Seven bytes of letters and three of the wide character.
    EXPECT_EQ(cmdline_cursor(), 10);
    type(HOME);
    EXPECT_EQ(cmdline_first_shown(), 0);
    EXPECT_EQ(cmdline_cursor_column(), 1);
}

// Entries are added oldest first, so "three" is the newest.
class CmdlineHistoryTest : public CmdlineTest {
  protected:
    void SetUp() override {
        CmdlineTest::SetUp();
        for (const char* entry : {"one", "two", "three"})
            history_add(search_history, entry);
        cmdline_set_history(search_history, 0);
    }
};

// UP goes newest to oldest, then an empty line, then round again; DOWN from a fresh line starts at
// the oldest. Typed text is replaced, and the cursor ends after the recalled text.
TEST_F(CmdlineHistoryTest, Recall) {
    struct Case {
        const char* name;
        Keys keys;
        const char* text;
    };
    const Case cases[] = {
        {"newest first", UP, "three"},
        {"older", UP + UP, "two"},
        {"past the oldest: an empty line", UP + UP + UP + UP, ""},
        {"round again", UP + UP + UP + UP + UP, "three"},
        {"down from a fresh line: the oldest", DOWN, "one"},
        {"ESC k and ESC j", esc('k') + esc('k') + esc('j'), "three"},
        {"typed text is replaced", "xyz" + UP, "three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cmdline_reset();
        cmdline_set_history(search_history, 0);
        type(c.keys);
        EXPECT_STREQ(cmdline_text(), c.text);
        EXPECT_EQ(cmdline_cursor(), static_cast<int>(std::string(c.text).size()));
    }
}

// Accepting "three" again still leaves "two" two steps back, so the newest entry is not doubled;
// "four" then becomes the newest.
TEST_F(CmdlineHistoryTest, AcceptAndNewest) {
    cmdline_set_history(search_history, 0);
    EXPECT_STREQ(history_newest(), "three");
    type(text("three"));
    cmdline_accept();
    type(UP + UP);
    EXPECT_STREQ(cmdline_text(), "two");
    cmdline_reset();
    type(text("four"));
    cmdline_accept();
    cmdline_set_history(search_history, 0);
    EXPECT_STREQ(history_newest(), "four");
}

// The entry is CMDLINE_MAX_TEXT - 1 letters, a two-byte character and more: recall stops before
// the character, which would not fit whole, and drops everything after it.
TEST_F(CmdlineHistoryTest, LongEntryIsCutAtACharacter) {
    cs_select_named("utf-8", 1);
    std::string name = std::string(CMDLINE_MAX_TEXT - 1, 'a') + "\xC3\xA9" + std::string(90, 'b');
    history_add(examine_history, name.c_str());
    cmdline_set_history(examine_history, 0);
    type(UP);
    EXPECT_EQ(std::string(cmdline_text()), std::string(CMDLINE_MAX_TEXT - 1, 'a'));
    type(text("x"));
    // One byte of room is left, and "x" fills the line.
    EXPECT_EQ(cmdline_length(), CMDLINE_MAX_TEXT);
}

// Names with a blank, a newline, a dollar and a quote, plus a directory, in a fresh working
// directory; the JORP variables that change quoting and the separator are removed first.
class CmdlineCompletionTest : public CmdlineTest {
  protected:
    void SetUp() override {
        CmdlineTest::SetUp();
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        unsetenv("JORPMETAESCAPE");
        unsetenv("JORPMETACHARS");
        unsetenv("JORPSEPARATOR");
        for (const char* name : {"file1", "file2", "my file", "new\nline", "a$b", "quo\"te"})
            dir.write(name, "x");
        ASSERT_EQ(mkdir((dir.path() + "/direct").c_str(), 0700), 0);
        // Completion looks in the working directory, so only these names are offered; TearDown
        // goes back.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        cmdline_set_history(examine_history, 0);
    }
    void TearDown() override { EXPECT_EQ(chdir(cwd), 0); }
    TempDir dir;
    char cwd[4096];
};

// TAB walks forward through the matches and CTRL_O, BACK_TAB or ESC TAB backward, with the typed
// word between the last and the first; CTRL_L puts all matches in. Names are escaped with
// backslashes, a quoted word comes back unquoted, and typing ends the cycle.
TEST_F(CmdlineCompletionTest, Completion) {
    struct Case {
        const char* name;
        Keys keys;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"first name", "fi" + TAB, "file1", CMDLINE_OK},
        {"next name", "fi" + TAB + TAB, "file2", CMDLINE_OK},
        {"past the last: the typed word", "fi" + TAB + TAB + TAB, "fi", CMDLINE_OK},
        {"and round again", "fi" + TAB + TAB + TAB + TAB, "file1", CMDLINE_OK},
        {"backward", "fi" + CTRL_O, "file2", CMDLINE_OK},
        {"backward twice", "fi" + CTRL_O + BACK_TAB, "file1", CMDLINE_OK},
        {"backward past the first", "fi" + CTRL_O + CTRL_O + Keys{27, 9}, "fi", CMDLINE_OK},
        {"all names", "fi" + CTRL_L, "file1 file2", CMDLINE_OK},
        {"a directory gets the separator", "dir" + TAB, "direct/", CMDLINE_OK},
        {"a blank is escaped", "my" + TAB, "my\\ file", CMDLINE_OK},
        {"a dollar is escaped", "a" + TAB, "a\\$b", CMDLINE_OK},
        {"a quote is escaped", "quo" + TAB, "quo\\\"te", CMDLINE_OK},
        {"a word after others", "x fi" + TAB, "x file1", CMDLINE_OK},
        {"an escaped blank stays in the word", "my\\ f" + TAB, "my\\ file", CMDLINE_OK},
        {"a quoted word", "\"my f" + TAB, "my\\ file", CMDLINE_OK},
        {"cursor inside the word", "fi" + LEFT + TAB, "file1", CMDLINE_OK},
        {"a name with a newline is never offered", "ne" + TAB, "ne", CMDLINE_OK},
        {"no match", "zz" + TAB, "zz", CMDLINE_OK},
        {"an empty line", TAB, "", CMDLINE_OK},
        {"typing ends the cycle", "fi" + TAB + "x" + TAB, "file1x", CMDLINE_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cmdline_reset();
        cmdline_set_history(examine_history, 0);
        EXPECT_EQ(type(c.keys), c.result);
        EXPECT_STREQ(cmdline_text(), c.text);
    }
}

// JORPSEPARATOR replaces "/" after a directory. With the search history TAB is typed as a
// character, and under secure_mode it adds nothing.
TEST_F(CmdlineCompletionTest, SeparatorAndRefusals) {
    setenv("JORPSEPARATOR", "\\", 1);
    type("\"dir" + TAB);
    EXPECT_STREQ(cmdline_text(), "direct\\");
    unsetenv("JORPSEPARATOR");
    // Patterns are not file names: TAB is typed.
    cmdline_reset();
    cmdline_set_history(search_history, 0);
    type("fi" + TAB);
    EXPECT_STREQ(cmdline_text(), "fi\t");
    cmdline_reset();
    cmdline_set_history(examine_history, 0);
    secure_mode = 1;
    type("fi" + TAB);
    EXPECT_STREQ(cmdline_text(), "fi");
}

TEST_F(CmdlineCompletionTest, FullLineStopsTheCycle) {
    // Three bytes short of full: "file1" fills the line exactly, and "file2" fits in its place.
    type(text(std::string(CMDLINE_MAX_TEXT - 6, 'a') + " fi"));
    type(TAB);
    EXPECT_EQ(std::string(cmdline_text()).substr(CMDLINE_MAX_TEXT - 6), " file1");
    type(TAB);
    EXPECT_EQ(std::string(cmdline_text()).substr(CMDLINE_MAX_TEXT - 6), " file2");
    cmdline_reset();
    // One byte short: "direct/" would need four bytes more.
    type(text(std::string(CMDLINE_MAX_TEXT - 5, 'a') + " dir"));
    // "direct/" does not fit: the typed word stays.
    type(TAB);
    EXPECT_EQ(std::string(cmdline_text()).substr(CMDLINE_MAX_TEXT - 5), " dir");
}

} // namespace
