// Prompt expansion: the default templates in the states a reader meets
// (new file, middle, end, one or two files, standard input), the language
// itself (escapes, selectors, conditionals, quoting, the ends of a
// template), the buffer's limit, cutting to the screen and names that hold
// control bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "commands/open_file.h"
#include "commands/prompt.h"
#include "display/position_table.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "options/option_handlers.h"
#include "settings/option_table.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "terminal/console.h"

namespace {

// Ten lines of four bytes: line k starts at 4 * (k - 1); 40 bytes.
const char* const TEN_LINES = "l01\nl02\nl03\nl04\nl05\nl06\nl07\nl08\nl09\nl10\n";

class PromptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_modules();
        saved_dir_ = open(".", O_RDONLY);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
        dir_.write("foo", TEN_LINES);
        dir_.write("bar", "x\n");
        small_screen();
    }
    static void small_screen() {
        screen_height = 6; // rows 0..4 hold text, entry 5 is after the bottom
        screen_width = 80;
        pt_resize();
    }
    void TearDown() override {
        in_close();
        EXPECT_EQ(fchdir(saved_dir_), 0);
        close(saved_dir_);
    }
    // Opens foo (followed by bar when two) with the lines from `top` on the
    // screen, as the display would leave the position table: no position
    // for the rows after the end.
    void show(bool two_files, int top) {
        FileEntry* foo = filelist_insert("foo", nullptr);
        if (two_files) filelist_insert("bar", foo);
        ASSERT_EQ(open_entry(foo), 0);
        for (int row = 0; row < screen_height; row++) {
            int line = top + row;
            pt_push_bottom(line <= 10 ? 4 * (line - 1) : NO_POS);
        }
    }
    TempDir dir_;
    int saved_dir_ = -1;
};

const char* const SHORT = "?n?f%f .?m(%T %i of %m) ..?e(END) ?x- Next\\: %x..%t";
const char* const MEDIUM =
    "?n?f%f .?m(%T %i of %m) ..?e(END) ?x- Next\\: %x.:?pB%pB\\%:byte %bB?s/%s...%t";
const char* const LONG_PROMPT = "?f%f .?n?m(%T %i of %m) ..?ltlines %lt-%lb?L/%L. :byte %bB?s/%s. "
                                ".?e(END) ?x- Next\\: %x.:?pB%pB\\%..%t";
const char* const STATUS =
    "?f%f .?m(%T %i of %m) .?ltlines %lt-%lb?L/%L. .byte %bB?s/%s. ?e(END) :?pB%pB\\%..%t";
const char* const HELP =
    "HELP -- ?eEND -- Press g to see it again:Press RETURN for more., or q when done";

} // namespace

// The default templates as the reader sees them. A top line of 7 puts the
// end of foo on the screen (lines 7 to 10 and one row after them).
TEST_F(PromptTest, DefaultTemplatesInTheStatesOfReading) {
    struct Case {
        const char* what;
        const char* text;
        bool two_files;
        int top;
        bool fresh; // the first prompt for the file
        const char* expected;
    };
    const Case cases[] = {
        {"short, new", SHORT, true, 1, true, "foo (file 1 of 2)"},
        {"short, one file", SHORT, false, 1, true, "foo"},
        {"short, middle", SHORT, true, 3, false, ""},
        {"short, end", SHORT, true, 7, false, "(END) - Next: bar"},
        {"short, end of the last", SHORT, false, 7, false, "(END)"},
        {"medium, middle", MEDIUM, true, 1, false, "50%"},
        {"medium, new", MEDIUM, true, 1, true, "foo (file 1 of 2) 50%"},
        {"medium, end", MEDIUM, true, 7, false, "(END) - Next: bar"},
        {"long", LONG_PROMPT, true, 1, false, "foo lines 1-5/10 50%"},
        {"long, new, end", LONG_PROMPT, true, 7, true,
         "foo (file 1 of 2) lines 7-10/10 (END) - Next: bar"},
        {"status", STATUS, true, 1, false, "foo (file 1 of 2) lines 1-5/10 byte 20/40 50%"},
        {"status, end", STATUS, false, 7, false, "foo lines 7-10/10 byte 40/40 (END)"},
        {"help", HELP, false, 1, false, "HELP -- Press RETURN for more, or q when done"},
        {"help, end", HELP, false, 7, false,
         "HELP -- END -- Press g to see it again, or q when done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_modules();
        small_screen();
        show(c.two_files, c.top);
        just_opened = c.fresh;
        EXPECT_EQ(std::string(prompt_expand(c.text, 0)), c.expected);
        in_close();
    }
}

// Escapes with their row selectors, conditionals and their ends, quoting,
// and templates that end in the middle of a construct. Lines 1 to 5 are on
// the screen of two files; -j is 1, the middle row is index 2.
TEST_F(PromptTest, TheLanguage) {
    show(true, 1);
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"%bt %bm %bb %bB %bj %b", "0 8 16 20 0 0"},
        {"%lt %lm %lb %lB %l %L", "1 3 5 6 1 10"},
        {"%pt %pB %Pb %Pm", "0 50 45 27"},
        {"%dt %dB %D", "1 2 2"},
        {"%B %s %c %i/%m %T %x %F", "40 40 0 1/2 file bar foo"},
        {"%q%%%", ""}, // no such escape; "%%" writes nothing; a final "%"
        {"100\\% a\\\\b \\:\\.\\?", "100% a\\b :.?"},
        {"?etrue:false.", "false"},
        {"?xnext %x:none.!", "next bar!"},
        {"?e?xa:b.:c?xd:e.f.g", "cdfg"}, // the inner conditionals nest
        {"?z yes. ?a written.", "  written"},
        {"?pByes.?bj at %bj.", "yes at 0"},
        {"a?", "a"},
        {"a?e", "a"},
        {"a\\", "a"},
        {"blank   %t|", "blank|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string(prompt_expand(c.text, 0)), c.expected);
    }
}

// A backslash that ends the template ends a skipped conditional too: the
// bytes after the terminator are never read.
TEST_F(PromptTest, ABackslashAtTheEndEndsASkippedPart) {
    const char text[] = "?zskipped\\\0.after";
    EXPECT_EQ(std::string(prompt_expand(text, 0)), "");
    const char quoted[] = "?zskipped\\.still:shown\\\0.after";
    EXPECT_EQ(std::string(prompt_expand(quoted, 0)), "shown");
}

// Unknown values show as "?": no input at all, and standard input's name.
TEST_F(PromptTest, UnknownValuesAndStandardInput) {
    cur_entry = filelist_insert("-", nullptr);
    just_opened = 1;
    EXPECT_EQ(std::string(prompt_expand("%b %B %l %L %p %P %d %D ?B:unknown.", 0)),
              "? ? ? ? ? ? ? ? unknown");
    EXPECT_EQ(std::string(prompt_expand(SHORT, 0)), "");
    EXPECT_EQ(std::string(prompt_expand("?f%f:standard input.", 0)), "standard input");
}

// The buffer holds 199 characters; a width keeps the last columns.
TEST_F(PromptTest, LimitsOfTheBufferAndTheWidth) {
    std::string long_text(300, 'x');
    EXPECT_EQ(std::string(prompt_expand(long_text.c_str(), 0)),
              std::string(PROMPT_BUFFER_SIZE - 1, 'x'));
    EXPECT_EQ(std::string(prompt_expand("0123456789abcdef", 10)), "6789abcdef");
    EXPECT_EQ(std::string(prompt_expand("short", 10)), "short");
    show(true, 1);
    just_opened = 1;
    screen_width = 12;
    EXPECT_EQ(std::string(prompt_current()), "le 1 of 2)");
    EXPECT_EQ(just_opened, 0);
    EXPECT_EQ(std::string(prompt_current()), "");
}

// A command line is never cut (a cut name would edit another file), and a
// name that looks like an option goes as a path.
TEST_F(PromptTest, ACommandLineKeepsTheWholeName) {
    std::string name(300, 'n');
    cur_entry = filelist_insert(name.c_str(), nullptr);
    EXPECT_EQ(prompt_expand_command("vi %f"), "vi " + name);
    EXPECT_EQ(prompt_expand("vi %f", 0).size(), static_cast<size_t>(PROMPT_BUFFER_SIZE - 1));
    cur_entry = filelist_insert("-c", nullptr);
    EXPECT_EQ(prompt_expand_command("vi %f"), "vi ./-c");
    EXPECT_EQ(prompt_expand("%f", 0), "-c");
}

// A file name is outside text: on the screen its control bytes come out
// printable, and it is measured in that form; unshown (for the editor's
// command line) it stays as it is.
TEST_F(PromptTest, ControlBytesOfANameArePrintable) {
    const char* name = "a\033]0;x\007b";
    cur_entry = filelist_insert(name, nullptr);
    std::string shown = prompt_expand("%f", 80);
    for (unsigned char c : shown)
        EXPECT_GE(c, 0x20) << shown;
    EXPECT_EQ(shown.front(), 'a');
    EXPECT_EQ(shown.back(), 'b');
    EXPECT_EQ(prompt_expand("%f", 3), shown.substr(shown.size() - 3));
    EXPECT_EQ(prompt_expand("%f", 0), name);
}

// The style option and more mode choose the template; the status and wait
// texts have their own.
TEST_F(PromptTest, TheTemplateChosen) {
    show(true, 1);
    just_opened = 0;
    struct Case {
        int more;
        int style;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, ""}, {0, 1, "50%"}, {0, 2, "foo lines 1-5/10 50%"}, {1, 0, "--More--(50%)"},
        {1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "more " << c.more << " style " << c.style);
        more_mode = c.more;
        prompt_init();
        opt_long_prompt = c.style;
        EXPECT_EQ(std::string(prompt_current()), c.expected);
    }
    EXPECT_EQ(std::string(prompt_status_text()), "foo (file 1 of 2) lines 1-5/10 byte 20/40 50%");
    EXPECT_EQ(prompt_wait_text(), "Waiting for data");
    *prompt_template_slot(OPT_PROMPT_WAIT) = "Waiting for %f";
    EXPECT_EQ(prompt_wait_text(), "Waiting for foo");
}
