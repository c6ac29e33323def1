// Option strings as start-up reads them, and the run-time option commands:
// each case gives the strings and the options that end up different from
// their defaults, or the message that is reported.
#include "options/option_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/process.h"
#include "commands/prompt.h"
#include "display/scroll.h"
#include "input/file_names.h"
#include "options/option_handlers.h"
#include "settings/option_table.h"
#include "support/captured_fd.h"
#include "support/modules.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "terminal/repaint.h"

namespace {

// The keys pushed back, in the order they will be read.
std::string pushed_keys() {
    // Each key is read through next_key until nothing is pushed back, so a call consumes the keys
    // and a second call returns an empty string.
    std::string keys;
    while (pushed_back_count() > 0)
        keys += static_cast<char>(next_key());
    return keys;
}

// The templates as prompt_init leaves them, against which changes show.
std::string default_prompts[3];
// Captured in SetUp alongside default_prompts.
std::string default_status;

class OptionParseTest : public testing::Test {
  protected:
    void SetUp() override {
        unsetenv("JORP_IS_MORE");
        reset_modules();
        prompt_init();
        // The copies are taken after prompt_init, so changed() reports only templates that
        // scanning altered.
        for (int i = 0; i < 3; i++)
            default_prompts[i] = prompt_templates[i];
        default_status = status_template;
        OptionHooks hooks;
        hooks.prompt_template = prompt_template_slot;
        opt_set_hooks(hooks);
        screen_height = 25;
        screen_width = 80;
    }

    // Each string goes to opt_scan separately, like separate arguments, so a value may arrive in
    // the next string, as in --buffers followed by 32.
    static void scan(const std::vector<const char*>& strings) {
        for (const char* s : strings)
            opt_scan(s);
    }

    // Messages reported so far, one per line.
    std::string messages() {
        // Output is flushed first so that buffered messages reach the capture; take empties it, so
        // the next call returns only newer messages.
        out_flush();
        return err.take();
    }

    // Standard error is captured for the whole life of the fixture.
    CapturedFd err{2};
};

// Gives fg.bg, so -Du12 with no background reads 12.-1.
std::string pair_text(const ColorPair& p) {
    return std::to_string(p.fg) + "." + std::to_string(p.bg);
}

// Every option whose state differs from its start, in table order, then
// the state that handlers keep (colours apart) and the start-up commands.
std::string changed() {
    // The table ends at the row whose letter is 0. Rows without a value pointer are skipped. A row
    // without a letter is named by its first long name.
    std::string out;
    auto add = [&](const std::string& item) { out += (out.empty() ? "" : " ") + item; };
    for (const OptionSpec* o = option_table; o->letter != 0; o++) {
        if (o->value == nullptr || *o->value == o->default_value) continue;
        std::string name =
            o->letter == OPT_NO_LETTER ? o->long_names[0] : std::string(1, o->letter);
        add(name + "=" + std::to_string(*o->value));
    }
    // The stops are listed from index 1, and the defaults are one entry and interval 8; -x4,8
    // reads x=4,8/4, the interval being the spacing of the last two stops.
    if (tab_stop_count != 1 || tab_interval != 8) {
        std::string stops;
        for (int i = 1; i < tab_stop_count; i++)
            stops += (i > 1 ? "," : "") + std::to_string(tab_stops[i]);
        add("x=" + stops + "/" + std::to_string(tab_interval));
    }
    // A fraction of -1 means none was given, so -j10 reads j=10/-1.
    if (jump_target_line != 0 || jump_target_fraction != -1)
        add("j=" + std::to_string(jump_target_line) + "/" + std::to_string(jump_target_fraction));
    if (shift_columns != 0 || shift_fraction != -1)
        add("#=" + std::to_string(shift_columns) + "/" + std::to_string(shift_fraction));
    for (int i = 0; i < 3; i++)
        if (prompt_templates[i] != default_prompts[i])
            add("P" + std::to_string(i) + "=" + prompt_templates[i]);
    if (status_template != default_status) add("P==" + status_template);
    // A zero quote character shows as 0, so -"$ reads quotes=00.
    if (open_quote != '"' || close_quote != '"')
        add(std::string("quotes=") + (open_quote ? open_quote : '0') +
            (close_quote ? close_quote : '0'));
    if (!start_tag.empty()) add("t=" + start_tag);
    // Reading the pushed keys consumes them.
    std::string keys = pushed_keys();
    if (!keys.empty()) add("keys=" + keys);
    if (!every_file_command.empty()) add("++=" + every_file_command);
    if (start_command_given) add("start");
    // Pending when the last string ended with an option still waiting for its value, as a lone -b
    // does.
    if (opt_pending()) add("pending");
    return out;
}

// In these cases, -+ undoes an option, and the capital letter gives the second level (i=2). A bare
// number sets z. $ ends a -p or + command so that options can follow it. -p is pushed back as a
// search, with a leading /. In -x8,4,12 the stop 4 is not beyond 8 and is dropped.
TEST_F(OptionParseTest, StringsSetValues) {
    struct Case {
        std::vector<const char*> strings;
        const char* changed;
    };
    const Case cases[] = {
        {{"-ab32s"}, "a=1 b=32 s=1"},
        {{"-b 32"}, "b=32"},
        {{"--buffers=32"}, "b=32"},
        {{"--buffers 32"}, "b=32"},
        {{"--buffers", "32"}, "b=32"},
        {{"-b"}, "pending"},
        {{"-x4,8S"}, "S=1 x=4,8/4"},
        {{"-x4,8 -S"}, "S=1 x=4,8/4"},
        {{"-x4,8-S"}, "S=1 x=4,8/4"},
        {{"-pfoo$-i"}, "i=1 keys=/foo start"},
        {{"-i", "-+i"}, ""},
        {{"-as", "-+as"}, ""},
        {{"-as", "-+a-s"}, "s=1"},
        {{"-i"}, "i=1"},
        {{"-I"}, "i=2"},
        {{"-E"}, "e=2"},
        {{"-g"}, "g=1"},
        {{"-G"}, "g=0"},
        {{"-~"}, "~=0"},
        {{"--ignore-case"}, "i=1"},
        {{"--IGNORE-CASE"}, "i=2"},
        {{"--Ignore-case"}, "i=2"},
        {{"--chop"}, "S=1"},
        {{"--old-bot --follow-name"}, "old-bot=1 follow-name=1"},
        {{"-20"}, "z=20"},
        {{"-z-4"}, "z=-4"},
        {{"-SN", "-+N"}, "S=1"},
        {{"+G"}, "keys=G start"},
        {{"++G"}, "++=G start"},
        {{"+50%", "++g"}, "keys=50% ++=g start"},
        {{"+G$-S"}, "S=1 keys=G start"},
        {{"-j.5"}, "j=12/500000"},
        {{"-j-2"}, "j=-2/-1"},
        {{"-j10"}, "j=10/-1"},
        {{"-#8"}, "#=8/-1"},
        {{"-#.25"}, "#=20/250000"},
        {{"-x8,4,12"}, "x=8,12/4"},
        {{"-x,"}, ""},
        {{"-x8", "-x,"}, "x=8/8"},
        {{"-P=File %f"}, "P==File %f"},
        {{"-Psx"}, "P0=x"},
        {{"-Px"}, "P0=x"},
        {{"-PMlong one"}, "P2=long one"},
        {{"-\"<>"}, "quotes=<>"},
        {{"-\"$"}, "quotes=00"},
        {{"-tmain"}, "t=main"},
        {{"-Dn7.1z"}, "pending"},
        {{"-Q"}, "q=2"},
        {{"-K"}, "K=1"},
        {{""}, ""},
        {{"  $ "}, ""},
    };
    // The trace shows each string in brackets; none of these cases may report a message.
    for (const Case& c : cases) {
        std::string trace;
        for (const char* s : c.strings)
            trace += std::string("[") + s + "]";
        SCOPED_TRACE(trace);
        SetUp();
        scan(c.strings);
        EXPECT_EQ(changed(), c.changed);
        EXPECT_EQ(messages(), "");
    }
}

// The stops run 2, 4, ... 80, but only 31 are kept: the count of 32 includes index 0, and the last
// kept stop is 31 × 2 = 62, with their spacing of 2 as the interval.
TEST_F(OptionParseTest, FortyTabStopsKeepTheFirstThirtyOne) {
    std::string stops;
    for (int i = 1; i <= 40; i++)
        stops += (i > 1 ? "," : "") + std::to_string(i * 2);
    opt_scan(("-x" + stops).c_str());
    EXPECT_EQ(tab_stop_count, 32);
    EXPECT_EQ(tab_stops[31], 62);
    EXPECT_EQ(tab_interval, 2);
}

// With more_mode set after SetUp, -n30 sets the window to 30. -pG pushes back G as a command, with
// no leading /.
TEST_F(OptionParseTest, MoreModeReadsNAsTheWindowAndPIsCommands) {
    more_mode = 1;
    scan({"-n30", "-pG"});
    EXPECT_EQ(changed(), "z=30 keys=G start");
}

// -D takes a selector letter and then fg.bg; a missing background stays -1.
TEST_F(OptionParseTest, ColoursOfMinusD) {
    scan({"-Dd14.1", "-Du12", "-Dn7.1"});
    EXPECT_EQ(pair_text(color_bold), "14.1");
    EXPECT_EQ(pair_text(color_underline), "12.-1");
    EXPECT_EQ(pair_text(color_normal), "7.1");
    EXPECT_EQ(messages(), "");
}

// The default window is screen_height - 1 = 24; a negative -z counts back from the height, so -z-4
// gives 25 - 4 = 21.
TEST_F(OptionParseTest, WindowLines) {
    EXPECT_EQ(sc_window_lines(), 24);
    opt_scan("-z10");
    EXPECT_EQ(sc_window_lines(), 10);
    opt_scan("-z-4");
    EXPECT_EQ(sc_window_lines(), 21);
}

// Leading white space is skipped, and an overflowing number clamps to 2147483647 after all 11
// digits are read. Fraction digits become millionths: 5 gives 500000, and 1234567 gives 123456
// with all seven digits consumed. A failure gives -1, error 1 and no characters consumed.
TEST_F(OptionParseTest, NumbersAndFractions) {
    struct Case {
        const char* text;
        bool fraction;
        int value;
        int error;
        int consumed;
    };
    const Case cases[] = {
        {" \t-12x", false, -12, 0, 5},   {"x", false, -1, 1, 0},
        {"-", false, -1, 1, 0},          {"99999999999", false, 2147483647, 0, 11},
        {"5", true, 500000, 0, 1},       {"25", true, 250000, 0, 2},
        {"1234567", true, 123456, 0, 7}, {" 0", true, 0, 0, 2},
        {"x", true, -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* cursor = c.text;
        // Seeding the error with -5 makes each case show that the parser wrote 0 or 1.
        int error = -5;
        int value = c.fraction ? opt_parse_fraction(&cursor, "x", &error)
                               : opt_parse_number(&cursor, "x", &error);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(cursor - c.text, c.consumed);
    }
}

// The missing value stays silent until opt_report_pending is called.
TEST_F(OptionParseTest, AValueMissingAfterTheLastStringIsReported) {
    opt_scan("--buffers");
    ASSERT_TRUE(opt_pending());
    opt_report_pending();
    EXPECT_EQ(messages(), "Value is required after -b (--buffers)\n");
}

// gtest matches the error stream with a regular expression.
std::string literally(const std::string& text) {
    // Each of these characters gets a backslash, so text such as the parentheses around the help
    // hint is matched literally.
    std::string out;
    for (char c : text) {
        if (std::string("()[]{}.*+?|^$\\").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// Each string runs in a death-test child. Falling through to std::exit(0) fails the case, since
// only exit status 1 with the message on standard error passes; a control byte is named in caret
// form, as ^A.
TEST_F(OptionParseTest, StartUpErrorsEndWithStatusOne) {
    struct Case {
        const char* string;
        const char* message;
    };
    const Case cases[] = {
        {"--quiet=1", "The quiet=1 option should not be followed by ="},
        {"--qu", "qu is an ambiguous abbreviation (\"jorp --help\" for help)"},
        {"--hi", "hi is an ambiguous abbreviation (\"jorp --help\" for help)"},
        {"--xyz=3", "There is no xyz=3 option (\"jorp --help\" for help)"},
        {"--", "There is no  option (\"jorp --help\" for help)"},
        {"--buffers5", "There is no buffers5 option (\"jorp --help\" for help)"},
        {"-Y", "There is no -Y option (\"jorp --help\" for help)"},
        {"-\x01", "There is no -^A option (\"jorp --help\" for help)"},
        {"-bx", "Number is required after -b"},
        {"--window=x", "Number is required after -z (--window)"},
        {"+", "Value is required after -+"},
        {"-P ", "Value is required after -P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.string);
        EXPECT_EXIT(
            {
                opt_scan(c.string);
                out_flush();
                std::exit(0);
            },
            testing::ExitedWithCode(1), literally(c.message));
    }
}

// A one-character name is looked up by letter; anything longer goes to the long-name search, with
// no further outputs asked for.
const OptionSpec* row(const char* name) {
    if (name[1] == 0) return opt_find_letter(name[0]);
    const char* cursor = name;
    return opt_find_long(&cursor, nullptr, nullptr);
}

// Each case scans its start strings, drops their messages, then calls opt_change and checks the
// message, the changed state and whether a repaint was requested. In these cases, lower 0 flips i
// like -I (i=2), and lower 1 flips it like -i.
TEST_F(OptionParseTest, RunTimeChanges) {
    struct Case {
        std::vector<const char*> start; // option strings first
        const char* option;             // letter or long name; "" for none
        int lower;
        const char* value;
        int mode;
        const char* message;
        const char* changed;
        int repaint;
    };
    const Case cases[] = {
        {{}, "S", 0, "", CHANGE_FLIP, "Chop long lines\n", "S=1", 1},
        {{"-S"}, "S", 0, "", CHANGE_SHOW, "Chop long lines\n", "S=1", 0},
        {{"-S"}, "S", 0, "", CHANGE_DEFAULT, "Fold long lines\n", "", 1},
        {{}, "S", 0, "", CHANGE_OPPOSITE | CHANGE_QUIET, "", "S=1", 1},
        {{}, "chop-long-lines", 1, "", CHANGE_FLIP, "Chop long lines\n", "S=1", 1},
        {{}, "i", 0, "", CHANGE_FLIP, "Ignore case in searches and in patterns\n", "i=2", 0},
        {{"-I"}, "i", 1, "", CHANGE_FLIP, "Ignore case in searches\n", "i=1", 0},
        {{"-I"}, "i", 0, "", CHANGE_FLIP, "Case is significant in searches\n", "", 0},
        {{}, "g", 1, "", CHANGE_OPPOSITE, "Highlight matches for previous search only\n", "g=1", 0},
        {{}, "b", 1, "", CHANGE_FLIP, "Max buffer space per file: 64K\n", "", 0},
        {{}, "b", 1, "x", CHANGE_FLIP, "Max buffer space per file: 64K\n", "", 0},
        {{}, "b", 1, "32", CHANGE_FLIP, "Max buffer space per file: 32K\n", "b=32", 0},
        {{"-b32"}, "b", 1, "", CHANGE_DEFAULT, "Max buffer space per file: 64K\n", "", 0},
        {{}, "b", 1, "", CHANGE_OPPOSITE, "Can't use \"-!\" for a numeric option\n", "", 0},
        {{}, "z", 1, "10", CHANGE_FLIP, "Scroll window size is 10 lines\n", "z=10", 0},
        {{}, "D", 0, "", CHANGE_SHOW, "Cannot query the -D (--color) option\n", "", 0},
        {{}, "k", 1, "", CHANGE_SHOW, "Cannot query the -k (--jorpkey-file) option\n", "", 0},
        {{}, "p", 1, "", CHANGE_SHOW, "Cannot query the -p (--pattern) option\n", "", 0},
        {{}, "t", 1, "", CHANGE_SHOW, "Cannot query the -t (--tag) option\n", "", 0},
        {{}, "d", 1, "", CHANGE_FLIP, "Cannot change the -d (--dumb) option\n", "", 0},
        {{"-d"}, "d", 1, "", CHANGE_DEFAULT, "Assume intelligent terminal\n", "", 0},
        {{}, "no-keypad", 1, "", CHANGE_FLIP, "Cannot change the --no-keypad option\n", "", 0},
        {{},
         "P",
         0,
         "",
         CHANGE_DEFAULT,
         "Cannot use \"-+\" or \"--\" for a string option\n",
         "",
         0},
        {{}, "", 1, "", CHANGE_FLIP, "No such option\n", "", 0},
        {{}, "V", 0, "", CHANGE_FLIP, "jorp 444\n", "", 0},
        {{}, "?", 0, "", CHANGE_SHOW, "Use \"h\" for help\n", "", 0},
        {{}, "x", 1, "", CHANGE_FLIP, "Tab stops every 8 spaces\n", "", 0},
        {{"-x4,8,12"},
         "x",
         1,
         "",
         CHANGE_SHOW,
         "Tab stops 4,8,12 and then every 4 spaces\n",
         "x=4,8,12/4",
         0},
        {{}, "x", 1, "4,9,14", CHANGE_FLIP, "", "x=4,9,14/5", 1},
        {{"-j.5"},
         "j",
         1,
         "",
         CHANGE_SHOW,
         "Position target at screen position .5\n",
         "j=12/500000",
         0},
        {{"-j.0"}, "j", 1, "", CHANGE_SHOW, "Position target at screen position .0\n", "j=0/0", 0},
        {{"-j-2"}, "j", 1, "", CHANGE_SHOW, "Position target at screen line -2\n", "j=-2/-1", 0},
        {{"-j3"}, "j", 1, ".x", CHANGE_FLIP, "Invalid line fraction\n", "j=3/-1", 0},
        {{"-j.5"}, "j", 1, "x", CHANGE_FLIP, "Invalid line number\n", "j=12/500000", 0},
        {{"-#8"}, "#", 1, "", CHANGE_SHOW, "Horizontal shift 8 columns\n", "#=8/-1", 0},
        {{"-#.25"},
         "#",
         1,
         "",
         CHANGE_SHOW,
         "Horizontal shift .25 of screen width\n",
         "#=20/250000",
         0},
        {{}, "#", 1, ".x", CHANGE_FLIP, "Invalid column fraction\n", "", 0},
        {{}, "#", 1, "y", CHANGE_FLIP, "Invalid column number\n", "", 0},
        {{}, "D", 0, "n7.1z", CHANGE_FLIP, "Extra characters at end of -D option\n", "", 1},
        {{}, "D", 0, "x3", CHANGE_FLIP, "-D must be followed by n, d, u, k or s\n", "", 1},
        {{}, "D", 0, "k", CHANGE_FLIP, "Missing fg color in -D\n", "", 1},
        {{}, "D", 0, "k1.", CHANGE_FLIP, "Missing bg color in -D\n", "", 1},
        {{}, "\"", 1, "<>", CHANGE_FLIP, "", "quotes=<>", 0},
        {{"-\"<>"}, "\"", 1, "", CHANGE_SHOW, "quotes <>\n", "quotes=<>", 0},
        {{}, "\"", 1, "abc", CHANGE_FLIP, "-\" must be followed by 1 or 2 chars\n", "", 0},
        {{}, "o", 1, "", CHANGE_SHOW, "No log file\n", "", 0},
        {{}, "T", 1, "", CHANGE_SHOW, "Tags file \"tags\"\n", "", 0},
        {{"-Psshort"}, "P", 1, "", CHANGE_SHOW, "short\n", "P0=short", 0},
        {{}, "P", 1, "mmedium", CHANGE_FLIP, "", "P1=medium", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.value + " mode " + std::to_string(c.mode));
        SetUp();
        scan(c.start);
        messages();
        // An empty name passes nullptr, which reports No such option.
        opt_change(*c.option ? row(c.option) : nullptr, c.lower, c.value, c.mode);
        EXPECT_EQ(messages(), c.message);
        EXPECT_EQ(changed(), c.changed);
        EXPECT_EQ(repaint_pending, c.repaint);
    }
}

// The pair before the extra characters is still applied, though the table above shows the extra
// characters being reported.
TEST_F(OptionParseTest, RunTimeColourChangeKeepsThePairDespiteExtraCharacters) {
    opt_change(opt_find_letter('D'), 0, "n7.1z", CHANGE_FLIP);
    EXPECT_EQ(pair_text(color_normal), "7.1");
}

// An option that takes a value returns 1 and its own prompt; the others, and nullptr, return 0 and
// ?.
TEST_F(OptionParseTest, WantsValueAndPrompt) {
    struct Case {
        int letter;
        int wants;
        const char* prompt;
    };
    const Case cases[] = {
        {'b', 1, "Max buffer space per file (K): "},
        {'x', 1, "Tab stops: "},
        {'S', 0, "?"},
        {'k', 0, "?"},
        {'p', 0, "?"},
        {'V', 0, "?"},
        {0, 0, "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        const OptionSpec* o = c.letter ? opt_find_letter(c.letter) : nullptr;
        EXPECT_EQ(opt_wants_value(o), c.wants);
        EXPECT_STREQ(opt_value_prompt(o), c.prompt);
    }
}

// A letter option with a long name shows both names, one without a letter shows only its long
// name, and a control letter is named, as -ESC.
TEST_F(OptionParseTest, NamesInMessages) {
    EXPECT_STREQ(opt_display_name(opt_find_letter('b')), "-b (--buffers)");
    const char* cursor = "follow-name";
    EXPECT_STREQ(opt_display_name(opt_find_long(&cursor, nullptr, nullptr)), "--follow-name");
    EXPECT_STREQ(opt_letter_name('\033'), "-ESC");
    EXPECT_STREQ(opt_letter_name('Y'), "-Y");
}

} // namespace
