// Character sets: definitions, selection from the environment, formats,
// representations, UTF-8 and the Unicode range tables.
#include "text/charset.h"

#include <gtest/gtest.h>

#include "support/modules.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/output.h"

namespace {

const char* const CHARSET_VARS[] = {"JORPCHARSET", "JORPCHARDEF", "LC_ALL",       "LC_CTYPE",
                                    "LANG",        "JORPBINFMT",  "JORPUTFBINFMT"};

// Starts from a clean environment: only the given NAME=value pairs are set.
void start_with(const std::vector<std::string>& env) {
    // Every variable that start-up reads is unset first, so no value from an earlier case or from
    // the shell running the tests reaches this one.
    for (const char* var : CHARSET_VARS)
        unsetenv(var);
    for (const std::string& pair : env) {
        size_t eq = pair.find('=');
        // Each pair splits at its first '='. A pair such as "LC_ALL=" therefore sets the variable
        // to empty rather than leaving it unset. That matters because the locale check stops at
        // the first of LC_ALL, LC_CTYPE and LANG that is set, even when it is empty.
        setenv(pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str(), 1);
    }
    reset_modules();
    // cs_startup calls cs_init itself, so the table, the UTF-8 flag, the binary attribute and both
    // formats start over before the environment is read.
    cs_startup();
}

// Class of a byte as a definition letter: "." printable, "c" control, "b"
// binary.
char class_letter(int byte) {
    // A 'b' definition sets both the binary and control bits, so binary is tested before control.
    // In UTF-8 mode cs_is_binary answers from the Unicode table instead of the byte table, so only
    // the control bit decides the letter there.
    if (!cs_utf8_active && cs_is_binary(byte)) return 'b';
    return cs_is_control(byte) ? 'c' : '.';
}

// Both ends are included: classes(0, 4) gives five letters.
std::string classes(int from, int to) {
    std::string s;
    for (int b = from; b <= to; ++b)
        s += class_letter(b);
    return s;
}

} // namespace

TEST(Charset, DefinitionsFillTheTable) {
    struct Case {
        const char* definition;
        int from, to;
        const char* expected;
    } cases[] = {
        {"3c", 0, 255, nullptr}, // checked below: all control
        {"8bcccbcc18b95.b", 0, 15,
         "bbbbbbbbccc"
         "bccbb"},
        {"8bcccbcc18b95.b", 126, 129, ".bbb"}, // the rest takes the last letter
        {"2c0b1.b", 0, 4, "ccb.b"},            // counts 0 and 1 write one entry
        {"c5", 0, 3, "cccc"},                  // a count after the last letter does nothing
        {"", 0, 2, "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        cs_init();
        // "2c0b1.b" traces as follows. "2c" fills 0 and 1; "0b" writes one entry at 2; "1." writes
        // one entry at 3; the last "b" writes 4, and the closing memset fills the rest with that
        // class.
        cs_apply_definition(c.definition);
        if (c.expected != nullptr) {
            EXPECT_EQ(classes(c.from, c.to), c.expected);
        }
    }
    cs_init();
    cs_apply_definition("3c");
    // A later definition overwrites every entry, because the final memset fills everything past
    // the last letter with the last class.
    EXPECT_EQ(classes(0, 255), std::string(256, 'c'));
    cs_apply_definition(".");
    EXPECT_EQ(classes(0, 255), std::string(256, '.'));
}

TEST(CharsetDeathTest, BadDefinitionsEndTheProgram) {
    // "256." fills all 256 entries without failing, since 0+256 is not above 256. The following
    // "b" then needs index 257, which ends the program.
    EXPECT_EXIT(start_with({"JORPCHARDEF=256.b"}), testing::ExitedWithCode(1),
                "chardef longer than 256");
    EXPECT_EXIT(start_with({"JORPCHARDEF=8bx"}), testing::ExitedWithCode(1), "invalid chardef");
    // Alias lookup is case-sensitive and "LATIN1" is no alias. JORPCHARSET is selected with quiet
    // 0, so an unknown name ends the program with exit code 1.
    EXPECT_EXIT(start_with({"JORPCHARSET=LATIN1"}), testing::ExitedWithCode(1),
                "invalid charset name");
}

TEST(Charset, EveryBuiltInSetKeepsTheUsualControls) {
    const char* sets[] = {"ascii",        "utf-8",       "iso8859", "latin3", "arabic",
                          "greek",        "greek2005",   "hebrew",  "koi8-r", "KOI8-T",
                          "georgianps",   "TIS-620",     "next",    "dos",    "windows-1251",
                          "windows-1252", "windows-1255"};
    for (const char* name : sets) {
        SCOPED_TRACE(name);
        cs_init();
        ASSERT_EQ(cs_select_named(name, 0), 1);
        EXPECT_EQ(cs_utf8_active, std::string(name) == "utf-8");
        // rfind(prefix, 0) == 0 is a prefix test, so every set named "windows..." counts as
        // DOS-like.
        bool dos_like = std::string(name) == "dos" || std::string(name).rfind("windows", 0) == 0;
        for (int b = 0; b < 32; ++b) {
            bool control_only =
                b == 8 || b == 9 || b == 10 || b == 12 || b == 13 || (dos_like && b == 26);
            EXPECT_TRUE(cs_is_control(b)) << b;
            // In UTF-8 mode cs_is_binary consults the Unicode unprintable table, so the byte
            // table's binary bits are not checked there.
            if (!cs_utf8_active) {
                EXPECT_EQ(cs_is_binary(b), !control_only) << b;
            }
        }
        EXPECT_TRUE(cs_is_control(127));
        EXPECT_FALSE(cs_is_control('A'));
    }
    // These three only have to be selectable: their definitions do not start with the common
    // prefix whose low bytes the loop above checks.
    for (const char* name : {"tcvn", "ebcdic", "IBM-1047"}) {
        cs_init();
        EXPECT_EQ(cs_select_named(name, 0), 1) << name;
    }
}

TEST(Charset, AliasesAndNames) {
    struct Case {
        const char* name;
        int selected;
        int utf8;
        int byte;
        char expected;
    } cases[] = {
        {"latin1", 1, 0, 0xA0, '.'}, {"latin1", 1, 0, 0x85, 'b'}, {"ISO-8859-15", 1, 0, 0xE9, '.'},
        {"IBM437", 1, 0, 26, 'c'},   {"UTF-8", 1, 1, 0x1B, 'c'},  {"KOI8-U", 1, 0, 0x80, '.'},
        {"CP1252", 1, 0, 0x81, 'b'}, {"CP1252", 1, 0, 0x80, '.'}, {"ascii", 1, 0, 0xE9, 'b'},
        {"LATIN1", 0, 0, 0xE9, '.'}, {"", 0, 0, 0x1B, '.'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.byte));
        cs_init();
        // quiet is 1, so an unknown or empty name returns 0 instead of ending the program. The
        // table then stays as cs_init left it, all printable, which is why "LATIN1" and "" give
        // '.'.
        EXPECT_EQ(cs_select_named(c.name, 1), c.selected);
        EXPECT_EQ(cs_utf8_active, c.utf8);
        EXPECT_EQ(class_letter(c.byte), c.expected);
    }
    cs_init();
    // A null name returns 0 before any lookup, whatever quiet is.
    EXPECT_EQ(cs_select_named(nullptr, 0), 0);
}

TEST(Charset, StartupChoosesFromTheEnvironment) {
    struct Case {
        std::vector<std::string> env;
        int utf8;
        int byte;
        char expected;
    } cases[] = {
        // Nothing chosen: "ascii", so ESC and the high bytes never reach the
        // terminal as themselves.
        {{}, 0, 0x1B, 'b'},
        {{}, 0, 0xE9, 'b'},
        {{"LC_ALL=POSIX", "LANG=en_US.UTF-8"}, 0, 0xE9, 'b'},
        {{"LC_ALL=", "LANG=en_US.UTF-8"}, 0, 0xE9, 'b'},
        {{"LANG=de_DE.utf8"}, 1, 0x1B, 'c'},
        {{"LC_CTYPE=C.UTF-8", "LANG=C"}, 1, 0x1B, 'c'},
        {{"JORPCHARSET=latin1", "LANG=en_US.UTF-8"}, 0, 0xE9, '.'},
        {{"JORPCHARSET=", "JORPCHARDEF=3c", "LANG=en_US.UTF-8"}, 0, 'A', 'c'},
        {{"JORPCHARDEF=", "LANG=C"}, 0, 0xE9, 'b'},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& e : c.env)
            trace += e + " ";
        SCOPED_TRACE(trace);
        // The order is: JORPCHARSET, then a non-empty JORPCHARDEF, then a UTF-8 locale, else
        // "ascii". An empty JORPCHARSET selects nothing and falls through to JORPCHARDEF. With
        // LC_ALL=POSIX or an empty LC_ALL, LANG is never consulted.
        start_with(c.env);
        EXPECT_EQ(cs_utf8_active, c.utf8);
        EXPECT_EQ(class_letter(c.byte), c.expected);
    }
}

TEST(Charset, FormatsAreTakenOnlyInTheSafeForm) {
    struct Case {
        const char* binfmt;
        const char* utfbinfmt;
        const char* set;
        std::string byte_repr; // of byte 0x80 (0x9B in UTF-8 mode)
        CharAttr attr;
        std::string ucs_repr; // of U+200B, UTF-8 mode only
    } cases[] = {
        {nullptr, nullptr, "ascii", "<80>", CA_STANDOUT, ""},
        {"*u[%d]", nullptr, "ascii", "[128]", CA_UNDERLINE, ""},
        {"*d", nullptr, "ascii", "<80>", CA_STANDOUT, ""},
        {"%n", nullptr, "ascii", "<80>", CA_STANDOUT, ""},
        {"<%s>", nullptr, "ascii", "<80>", CA_STANDOUT, ""},
        {"%d%d", nullptr, "ascii", "<80>", CA_STANDOUT, ""},
        {"%*d", nullptr, "ascii", "<80>", CA_STANDOUT, ""},
        {"%99999d", nullptr, "ascii", "<80>", CA_STANDOUT, ""},
        {"x%d\x1b", nullptr, "ascii", "<80>", CA_STANDOUT, ""},
        {"%%%-4.3lo|", nullptr, "ascii", "%200 |", CA_STANDOUT, ""},
        {"*z%#x", nullptr, "ascii", "0x80", 0, ""},
        {"%32d", nullptr, "ascii", std::string(29, ' ') + "12", CA_STANDOUT, ""},
        {"\xe9%X", nullptr, "ascii",
         "\xe9"
         "80",
         CA_STANDOUT, ""},
        {"\xe9%X", nullptr, "utf-8", "<9B>", CA_STANDOUT, "<U+200B>"},
        {nullptr, "*k%lx", "utf-8", "<9B>", CA_BLINK, "200b"},
        {"*u%d", "%d", "utf-8", "155", CA_UNDERLINE, "8203"},
        {nullptr, "U+%04lX%s", "utf-8", "<9B>", CA_STANDOUT, "<U+200B>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.binfmt ? c.binfmt : "-") + " " +
                     (c.utfbinfmt ? c.utfbinfmt : "-"));
        std::vector<std::string> env = {std::string("JORPCHARSET=") + c.set};
        if (c.binfmt) env.push_back(std::string("JORPBINFMT=") + c.binfmt);
        if (c.utfbinfmt) env.push_back(std::string("JORPUTFBINFMT=") + c.utfbinfmt);
        start_with(env);
        // In UTF-8 mode every byte from 0x80 up takes the byte format. In "ascii", 0x80 is a
        // binary control and takes it too.
        EXPECT_EQ(cs_byte_repr(cs_utf8_active ? 0x9B : 0x80), c.byte_repr);
        // The byte format is taken before the UCS format, so a letter in JORPUTFBINFMT overrides
        // the one from JORPBINFMT. A refused value falls back to a default: "*s<%02X>" sets
        // standout, while "<U+%04lX>" has no letter and leaves the attribute alone.
        EXPECT_EQ(cs_binary_attr, c.attr);
        if (cs_utf8_active) {
            // "%%%-4.3lo|" is accepted: 128 in octal is "200", padded left-justified to width 4,
            // giving "%200 |". "%32d" is cut to CS_REPR_MAX, 31 bytes: 29 spaces and "12" out of
            // the full 32 characters. "\xe9" passes in "ascii" because it is at least 0xA0, but is
            // refused in UTF-8 mode.
            EXPECT_EQ(cs_ucs_repr(0x200B), c.ucs_repr);
        }
    }
}

TEST(Charset, Representations) {
    start_with({"JORPCHARSET=utf-8"});
    struct ByteCase {
        int byte;
        const char* expected;
    } bytes[] = {{0x1B, "ESC"}, {0x9B, "<9B>"}, {0x01, "^A"},  {0x08, "^H"},
                 {0x7F, "^?"},  {'a', "a"},     {0xFF, "<FF>"}};
    // Caret forms flip bit 6: 0x01 becomes 'A' and 0x7F becomes '?'. ESC has its own name.
    for (const ByteCase& c : bytes)
        EXPECT_EQ(cs_byte_repr(c.byte), c.expected) << c.byte;

    struct UcsCase {
        long c;
        std::string expected;
    } ucs[] = {{0x4E00, "\xe4\xb8\x80"},
               {0xD800, "<U+D800>"},
               {0x85, "<U+0085>"},
               {27, "ESC"},
               {0x01, "^A"},
               {'A', "A"},
               {0x110000, "<U+110000>"},
               {0x7FFFFFFF, "<U+7FFFFFFF>"},
               {0xE9, "\xc3\xa9"},
               {0x1F600, "\xf0\x9f\x98\x80"}};
    for (const UcsCase& c : ucs)
        EXPECT_EQ(cs_ucs_repr(c.c), c.expected) << c.c;

    // A caret form that would itself be a control falls back to the format.
    start_with({"JORPCHARDEF=3c"});
    // With every byte a control, 0x01 ^ 0x40 = 'A' is also a control, so the caret form gives way
    // to the byte format.
    EXPECT_EQ(cs_byte_repr(0x01), "<01>");
    EXPECT_EQ(cs_byte_repr(0xE9), "<E9>");
    start_with({"JORPCHARSET=ascii"});
    EXPECT_EQ(cs_byte_repr(0xE9), "<E9>");
    // In "ascii", 0x00 ^ 0x40 = '@' is printable, so the caret form is used.
    EXPECT_EQ(cs_byte_repr(0x00), "^@");
}

TEST(Charset, Utf8LengthValidityAndDecoding) {
    struct Case {
        std::vector<unsigned char> bytes;
        int length;
        int valid;
        long code;
    } cases[] = {
        {{0x41}, 1, 1, 0x41},
        {{0xBF}, 1, 1, 0xBF}, // a stray continuation byte is well formed alone
        {{0xFE}, 1, 0, 0xFE},
        {{0xFF}, 1, 0, 0xFF},
        {{0xC1, 0xBF}, 2, 0, 0x7F},
        {{0xC3, 0xA9}, 2, 1, 0xE9},
        {{0xE0, 0x80, 0x80}, 3, 0, 0},
        {{0xE0, 0xA0, 0x80}, 3, 1, 0x800},
        {{0xE4, 0xB8, 0x80}, 3, 1, 0x4E00},
        {{0xE4, 0x41, 0x80}, 3, 0, 0},
        {{0xF0, 0x8F, 0xBF, 0xBF}, 4, 0, 0xFFFF},
        {{0xF0, 0x9F, 0x98, 0x80}, 4, 1, 0x1F600},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, 5, 1, 0x200000},
        {{0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, 6, 1, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(u8_length(c.bytes[0]), c.length);
        // u8_valid refuses leads 0xC0 and 0xC1. It also refuses the smallest lead of a length
        // whose second byte carries no payload bits: (0x80 & 0xE0) == 0x80 marks E0 80 80 as
        // overlong, while E0 A0 passes. The code column is checked only for valid cases.
        EXPECT_EQ(u8_valid(c.bytes.data()), c.valid);
        if (c.valid) {
            // For C3 A9: the lead is masked with (1<<5)-1 to give 3, then (3<<6) | 0x29 = 0xE9.
            EXPECT_EQ(u8_decode(c.bytes.data()), c.code);
        }
    }
}

TEST(Charset, Utf8EncodingRoundTrips) {
    cs_init();
    cs_select_named("utf-8", 0);
    // The values sit on the edges of each encoded length, up to the largest six-byte value.
    for (long c : {0x41L, 0x7FFL, 0x800L, 0xFFFFL, 0x10000L, 0x1FFFFFL, 0x3FFFFFFL, 0x7FFFFFFFL}) {
        unsigned char buffer[8] = {};
        unsigned char* p = buffer;
        u8_encode(c, &p);
        EXPECT_EQ(p - buffer, u8_length(buffer[0])) << c;
        EXPECT_TRUE(u8_valid(buffer)) << c;
        EXPECT_EQ(u8_decode(buffer), c);
    }
    unsigned char buffer[8] = {};
    unsigned char* p = buffer;
    // Values from 0x80000000 up, and negative values, are encoded as 0xFFFD.
    u8_encode(0x80000000L, &p);
    EXPECT_EQ(u8_decode(buffer), 0xFFFD);
    cs_init(); // outside UTF-8 mode the low byte is stored
    p = buffer;
    u8_encode(0x1E9, &p);
    EXPECT_EQ(p - buffer, 1);
    EXPECT_EQ(buffer[0], 0xE9);
}

TEST(Charset, Stepping) {
    const unsigned char text[] = {'a', 0xE4, 0xB8, 0x80, 'b'};
    const unsigned char* end = text + sizeof text;
    cs_init();
    cs_select_named("utf-8", 0);

    const unsigned char* p = text;
    EXPECT_EQ(cs_step(&p, 1, end), 'a');
    EXPECT_EQ(cs_step(&p, 1, end), 0x4E00);
    EXPECT_EQ(p, text + 4);
    p = text + 1;
    // The three-byte lead at text+1 has only two bytes before the limit, so p is moved to the
    // limit and 0 is returned.
    EXPECT_EQ(cs_step(&p, 1, text + 3), 0); // the sequence would pass the limit
    EXPECT_EQ(p, text + 3);

    p = text + 4;
    // Stepping back skips the continuation bytes 0x80 and 0xB8 and decodes the lead at text+1,
    // which lies three bytes before the start.
    EXPECT_EQ(cs_step(&p, -1, text), 0x4E00);
    EXPECT_EQ(p, text + 1);
    p = text + 4;
    // Only continuation bytes lie above text+2, so the step stops at the limit and returns 0.
    EXPECT_EQ(cs_step(&p, -1, text + 2), 0);
    EXPECT_EQ(p, text + 2);
    p = text;
    EXPECT_EQ(cs_step(&p, -1, text), 0);
    p = text + 2; // the lead's sequence would run past the start point
    EXPECT_EQ(cs_step(&p, -1, text), 0xE4);
    EXPECT_EQ(p, text + 1);

    cs_init();
    p = text + 1;
    EXPECT_EQ(cs_step(&p, 1, end), 0xE4);
    // Outside UTF-8 mode each step moves exactly one byte either way.
    EXPECT_EQ(cs_step(&p, -1, text), 0xE4);
    EXPECT_EQ(p, text + 1);
}

TEST(Charset, RangeTablesAreSortedAndDisjoint) {
    struct Table {
        const char* name;
        const CodeRange* ranges;
        int count;
    } tables[] = {{"wide", WIDE_RANGES, WIDE_RANGE_COUNT},
                  {"composing", COMPOSING_RANGES, COMPOSING_RANGE_COUNT},
                  {"unprintable", UNPRINTABLE_RANGES, UNPRINTABLE_RANGE_COUNT}};
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        // cs_in_ranges binary-searches these tables, which only works while they are sorted and
        // disjoint.
        ASSERT_GT(t.count, 0);
        for (int i = 0; i < t.count; ++i) {
            EXPECT_LE(t.ranges[i].first, t.ranges[i].last) << i;
            if (i > 0) {
                EXPECT_LT(t.ranges[i - 1].last, t.ranges[i].first) << i;
            }
        }
    }
    // The last unprintable range ends at the largest six-byte value, so everything above the
    // assigned code points is unprintable.
    EXPECT_EQ(UNPRINTABLE_RANGES[UNPRINTABLE_RANGE_COUNT - 1].last, 0x7FFFFFFFu);
}

TEST(Charset, CodePointClasses) {
    struct Case {
        long c;
        int wide, composing, unprintable;
    } cases[] = {
        {'A', 0, 0, 0},        {0x08, 0, 0, 0},    {0x09, 0, 0, 0},     {0x1B, 0, 0, 0},
        {0x0C, 0, 0, 1},       {0x7F, 0, 0, 1},    {0x85, 0, 0, 1},     {0xAD, 0, 0, 0},
        {0x0301, 0, 1, 0},     {0x20DD, 0, 1, 0},  {0x0600, 0, 0, 0},   {0x0605, 0, 0, 0},
        {0x06DD, 0, 0, 0},     {0x0890, 0, 0, 0},  {0x110BD, 0, 0, 0},  {0x061C, 0, 0, 1},
        {0x200B, 0, 0, 1},     {0x200D, 0, 0, 1},  {0x2028, 0, 0, 1},   {0x2029, 0, 0, 1},
        {0xFEFF, 0, 0, 1},     {0xE0001, 0, 0, 1}, {0xD800, 0, 0, 1},   {0xE000, 0, 0, 1},
        {0xFFFF, 0, 0, 1},     {0x0378, 0, 0, 1},  {0x10FFFD, 0, 0, 1}, {0x110000, 0, 0, 1},
        {0x7FFFFFFF, 0, 0, 1}, {0x1100, 1, 0, 0},  {0x3000, 1, 0, 0},   {0x4E00, 1, 0, 0},
        {0x9FFF, 1, 0, 0},     {0xFF01, 1, 0, 0},  {0x1F600, 1, 0, 0},  {0x1FAF8, 1, 0, 0},
        {0x20000, 1, 0, 0},    {0x30000, 1, 0, 0}, {0x3FFFD, 1, 0, 1},  {0x00E9, 0, 0, 0},
        {0xFE0F, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        // 0x3FFFD is both wide and unprintable. The checks are independent, so a code point may
        // belong to more than one table.
        EXPECT_EQ(cs_is_wide(c.c), c.wide);
        EXPECT_EQ(cs_is_composing(c.c), c.composing);
        EXPECT_EQ(cs_is_unprintable(c.c), c.unprintable);
    }
    // The shortcut for ASCII gives what the table gives.
    for (long c = 0; c < 0x80; c++)
        EXPECT_EQ(cs_is_unprintable(c),
                  cs_in_ranges(c, UNPRINTABLE_RANGES, UNPRINTABLE_RANGE_COUNT))
            << c;
    // Only 0x0644 followed by 0x0622, 0x0623, 0x0625 or 0x0627 counts as a lam-alef pair.
    EXPECT_TRUE(cs_is_lam_alef(0x0644, 0x0627));
    EXPECT_TRUE(cs_is_lam_alef(0x0644, 0x0622));
    EXPECT_FALSE(cs_is_lam_alef(0x0644, 0x0628));
    EXPECT_FALSE(cs_is_lam_alef(0x0645, 0x0627));
    cs_init();
    cs_select_named("utf-8", 0);
    // In UTF-8 mode cs_is_binary takes whole code points and answers from the unprintable table.
    EXPECT_TRUE(cs_is_binary(0x200B));
    EXPECT_FALSE(cs_is_binary(0xE9));
}
