// Character sets: the 256 byte classes chosen once at start-up (built-in
// sets, aliases, the definition language), UTF-8 length, validity, decoding,
// encoding and stepping, lookups in the Unicode range tables (generated in
// unicode_tables.cpp), and the printable representations of control and
// binary characters. Line assembly is the main user; nothing here changes
// after start-up.
#include "text/charset.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/environment.h"
#include "base/process.h"

struct CharsetEntry {
    const char* name;
    int utf8;
    const char* definition;
};

struct CharsetAlias {
    const char* alias;
    const char* set;
};

// One accepted printf-style format: the text and whether its conversion
// takes a long.
struct CsFormat {
    std::string text;
    int is_long;
};

static const CharsetEntry CS_SETS[] = {
    {"ascii", 0, "8bcccbcc18b95.b"},
    {"utf-8", 1, "8bcccbcc18b95.b126.bb"},
    {"iso8859", 0, "8bcccbcc18b95.33b."},
    {"latin3", 0, "8bcccbcc18b95.33b5.b8.b15.b4.b12.b18.b12.b."},
    {"arabic", 0, "8bcccbcc18b95.33b.3b.7b2.13b.3b.b26.5b19.b"},
    {"greek", 0, "8bcccbcc18b95.33b4.2b4.b3.b35.b44.b"},
    {"greek2005", 0, "8bcccbcc18b95.33b14.b35.b44.b"},
    {"hebrew", 0, "8bcccbcc18b95.33b.b29.32b28.2b2.b"},
    {"koi8-r", 0, "8bcccbcc18b95.b."},
    {"KOI8-T", 0, "8bcccbcc18b95.b8.b6.b8.b.b.5b7.3b4.b4.b3.b.b.3b."},
    {"georgianps", 0, "8bcccbcc18b95.3b11.4b12.2b."},
    {"tcvn", 0, "b..b...bcccbccbbb7.8b95.b48.5b."},
    {"TIS-620", 0, "8bcccbcc18b95.b.4b.11b7.8b."},
    {"next", 0, "8bcccbcc18b95.bb125.bb"},
    {"dos", 0, "8bcccbcc12bc5b95.b."},
    {"windows-1251", 0, "8bcccbcc12bc5b95.b24.b."},
    {"windows-1252", 0, "8bcccbcc12bc5b95.b.b11.b.2b12.b."},
    {"windows-1255", 0, "8bcccbcc12bc5b95.b.b8.b.5b9.b.4b."},
    {"ebcdic", 0, "5bc6bcc7bcc41b.9b7.9b5.b..8b6.10b6.b9.7b9.8b8.17b3.3b9.7b9.8b8.6b10.b.b.b."},
    {"IBM-1047", 0, "4cbcbc3b9cbccbccbb4c6bcc5b3cbbc4bc4bccbc191.b"},
};

static const CharsetAlias CS_ALIASES[] = {
    {"UTF-8", "utf-8"},          {"utf8", "utf-8"},          {"UTF8", "utf-8"},
    {"ANSI_X3.4-1968", "ascii"}, {"US-ASCII", "ascii"},      {"latin1", "iso8859"},
    {"ISO-8859-1", "iso8859"},   {"latin9", "iso8859"},      {"ISO-8859-15", "iso8859"},
    {"latin2", "iso8859"},       {"ISO-8859-2", "iso8859"},  {"ISO-8859-3", "latin3"},
    {"latin4", "iso8859"},       {"ISO-8859-4", "iso8859"},  {"cyrillic", "iso8859"},
    {"ISO-8859-5", "iso8859"},   {"ISO-8859-6", "arabic"},   {"ISO-8859-7", "greek"},
    {"IBM9005", "greek2005"},    {"ISO-8859-8", "hebrew"},   {"latin5", "iso8859"},
    {"ISO-8859-9", "iso8859"},   {"latin6", "iso8859"},      {"ISO-8859-10", "iso8859"},
    {"latin7", "iso8859"},       {"ISO-8859-13", "iso8859"}, {"latin8", "iso8859"},
    {"ISO-8859-14", "iso8859"},  {"latin10", "iso8859"},     {"ISO-8859-16", "iso8859"},
    {"IBM437", "dos"},           {"EBCDIC-US", "ebcdic"},    {"IBM1047", "IBM-1047"},
    {"KOI8-R", "koi8-r"},        {"KOI8-U", "koi8-r"},       {"GEORGIAN-PS", "georgianps"},
    {"TCVN5712-1", "tcvn"},      {"NEXTSTEP", "next"},       {"windows", "windows-1252"},
    {"CP1251", "windows-1251"},  {"CP1252", "windows-1252"}, {"CP1255", "windows-1255"},
};

static const char* const CS_UTF8_MARKS[] = {"UTF-8", "utf-8", "UTF8", "utf8"};

static const char CS_BYTE_DEFAULT[] = "*s<%02X>";
static const char CS_UCS_DEFAULT[] = "<U+%04lX>";
// A representation is at most this many bytes; longer format output is cut.
constexpr size_t CS_REPR_MAX = 31;
// Widths and precisions above this are refused: no representation can show
// them, and snprintf must never be asked to overflow.
constexpr int CS_FORMAT_FIELD_MAX = 999;

static CharClass cs_char_class[256];
static CsFormat cs_byte_format{"<%02X>", 0};
static CsFormat cs_ucs_format{"<U+%04lX>", 1};

int cs_utf8_active = 0;
CharAttr cs_binary_attr = CA_STANDOUT;

void cs_init() {
    std::memset(cs_char_class, 0, sizeof cs_char_class);
    cs_utf8_active = 0;
    cs_binary_attr = CA_STANDOUT;
    cs_byte_format = CsFormat{"<%02X>", 0};
    cs_ucs_format = CsFormat{"<U+%04lX>", 1};
}

// ---------------------------------------------------------------------------
// Selection

[[noreturn]] static void cs_fail(const char* message) {
    process_fatal(message);
}

void cs_apply_definition(const char* text) {
    int index = 0;
    int count = 0;
    CharClass cls = 0;
    for (const char* s = text; *s != '\0'; ++s) {
        if (*s >= '0' && *s <= '9') {
            // Saturate: any count beyond 256 overflows the table anyway.
            count = count > 1000 ? count : count * 10 + (*s - '0');
            continue;
        }
        if (*s == 'b')
            cls = CC_BINARY | CC_CONTROL;
        else if (*s == 'c')
            cls = CC_CONTROL;
        else if (*s == '.')
            cls = 0;
        else
            cs_fail("invalid chardef");
        int n = count > 1 ? count : 1;
        if (index + n > 256) cs_fail("chardef longer than 256");
        std::memset(cs_char_class + index, cls, static_cast<size_t>(n));
        index += n;
        count = 0;
    }
    std::memset(cs_char_class + index, cls, static_cast<size_t>(256 - index));
}

int cs_select_named(const char* name, int quiet) {
    if (name == nullptr || *name == '\0') return 0;
    for (const CharsetAlias& a : CS_ALIASES) {
        if (std::strcmp(a.alias, name) == 0) {
            name = a.set;
            break;
        }
    }
    for (const CharsetEntry& e : CS_SETS) {
        if (std::strcmp(e.name, name) != 0) continue;
        cs_apply_definition(e.definition);
        if (e.utf8) cs_utf8_active = 1;
        return 1;
    }
    if (!quiet) cs_fail(("invalid charset name \"" + std::string(name) + "\"").c_str());
    return 0;
}

// The first of LC_ALL, LC_CTYPE and LANG that is set decides, even empty.
static int cs_locale_is_utf8() {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = env_var_value(var);
        if (value == nullptr) continue;
        for (const char* mark : CS_UTF8_MARKS)
            if (std::strstr(value, mark) != nullptr) return 1;
        return 0;
    }
    return 0;
}

static int cs_select_from_environment() {
    if (cs_select_named(env_var_value("JORPCHARSET"), 0)) return 1;
    const char* def = env_var_value("JORPCHARDEF");
    if (def != nullptr && *def != '\0') {
        cs_apply_definition(def);
        return 1;
    }
    if (cs_locale_is_utf8()) return cs_select_named("utf-8", 1);
    return 0;
}

void cs_startup() {
    cs_init();
    // A table with no control bytes would send ESC, BEL and C1 bytes of the
    // input straight to the terminal, so "ascii" stands in for no choice.
    if (!cs_select_from_environment()) cs_select_named("ascii", 1);
    // On a UTF-8 terminal, bytes 0x80-0x9F that an 8-bit set prints are C1
    // controls to many terminals (0x9B begins a sequence as ESC [ does):
    // they show by their printable forms.
    if (!cs_utf8_active && cs_locale_is_utf8())
        for (int b = 0x80; b <= 0x9f; b++)
            cs_char_class[b] |= CC_CONTROL;
    cs_take_format(env_var_value("JORPBINFMT"), CS_BYTE_DEFAULT, CS_BYTE_FORMAT);
    cs_take_format(env_var_value("JORPUTFBINFMT"), CS_UCS_DEFAULT, CS_UCS_FORMAT);
}

// ---------------------------------------------------------------------------
// Formats

// Skips a run of decimal digits; 0 when their value exceeds the limit.
static int cs_skip_field(const char** s) {
    int value = 0;
    while (**s >= '0' && **s <= '9') {
        value = value * 10 + (*(*s)++ - '0');
        if (value > CS_FORMAT_FIELD_MAX) return 0;
    }
    return 1;
}

// Accepts exactly one conversion %[flags][width][.precision][l]{diouxX}
// besides any number of "%%"; sets *is_long. Everything else is refused,
// so the text is safe to hand to snprintf with one integer.
static int cs_format_is_safe(const char* text, int* is_long) {
    int conversions = 0;
    *is_long = 0;
    for (const char* s = text; *s != '\0'; ++s) {
        if (*s != '%') continue;
        if (s[1] == '%') {
            ++s;
            continue;
        }
        ++s;
        while (*s != '\0' && std::strchr("-+ #0", *s) != nullptr)
            ++s;
        if (!cs_skip_field(&s)) return 0;
        if (*s == '.') {
            ++s;
            if (!cs_skip_field(&s)) return 0;
        }
        if (*s == 'l') {
            *is_long = 1;
            ++s;
        }
        if (*s == '\0' || std::strchr("diouxX", *s) == nullptr) return 0;
        ++conversions;
    }
    return conversions == 1;
}

// Bytes that would drive the terminal never enter a format; in UTF-8 mode
// only printable ASCII does.
static int cs_format_bytes_ok(const char* text) {
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s; ++s) {
        if (*s < 0x20 || *s == 0x7F) return 0;
        if (*s >= 0x80 && (cs_utf8_active || *s < 0xA0)) return 0;
    }
    return 1;
}

static CharAttr cs_attr_of_letter(char letter) {
    switch (letter) {
    case 'd':
        return CA_BOLD;
    case 'k':
        return CA_BLINK;
    case 's':
        return CA_STANDOUT;
    case 'u':
        return CA_UNDERLINE;
    default:
        return 0;
    }
}

// Splits value into an optional attribute letter and a format; 0 when it
// is not acceptable.
static int cs_parse_format(const char* value, CsFormat* format, int* letter) {
    *letter = -1;
    if (value == nullptr || *value == '\0' || !cs_format_bytes_ok(value)) return 0;
    const char* text = value;
    if (*value == '*') {
        if (std::strlen(value) < 3) return 0;
        *letter = static_cast<unsigned char>(value[1]);
        text = value + 2;
    }
    if (std::strchr(text, 'n') != nullptr) return 0;
    if (!cs_format_is_safe(text, &format->is_long)) return 0;
    format->text = text;
    return 1;
}

void cs_take_format(const char* value, const char* default_text, int which) {
    CsFormat format;
    int letter = -1;
    if (!cs_parse_format(value, &format, &letter)) cs_parse_format(default_text, &format, &letter);
    if (letter >= 0) cs_binary_attr = cs_attr_of_letter(static_cast<char>(letter));
    (which == CS_BYTE_FORMAT ? cs_byte_format : cs_ucs_format) = format;
}

static std::string cs_apply_format(const CsFormat& format, long value) {
    char buffer[CS_REPR_MAX + 1];
    int n = format.is_long ? std::snprintf(buffer, sizeof buffer, format.text.c_str(), value)
                           : std::snprintf(buffer, sizeof buffer, format.text.c_str(),
                                           static_cast<int>(value));
    if (n < 0) return std::string();
    return std::string(buffer);
}

// ---------------------------------------------------------------------------
// Classes and representations

int cs_is_control(int byte) {
    return (cs_char_class[byte & 0xff] & CC_CONTROL) != 0;
}

int cs_is_binary(long c) {
    if (cs_utf8_active) return cs_is_unprintable(c);
    return (cs_char_class[c & 0xff] & CC_BINARY) != 0;
}

int cs_in_ranges(long c, const CodeRange* table, int count) {
    if (count <= 0 || c < static_cast<long>(table[0].first)) return 0;
    int low = 0;
    int high = count - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        if (c > static_cast<long>(table[middle].last))
            low = middle + 1;
        else if (c >= static_cast<long>(table[middle].first))
            return 1;
        else
            high = middle - 1;
    }
    return 0;
}

int cs_is_wide(long c) {
    return cs_in_ranges(c, WIDE_RANGES, WIDE_RANGE_COUNT);
}

int cs_is_composing(long c) {
    return cs_in_ranges(c, COMPOSING_RANGES, COMPOSING_RANGE_COUNT);
}

int cs_is_unprintable(long c) {
    // Printable ASCII, most of what a screen shows, lies in no range: no
    // search through the table for it.
    if (c >= 0x20 && c < 0x7f) return 0;
    return c < 0 || cs_in_ranges(c, UNPRINTABLE_RANGES, UNPRINTABLE_RANGE_COUNT);
}

int cs_char_width(long c) {
    // C1 controls never reach the screen as themselves; a terminal moves
    // no column for one.
    if ((c >= 0x80 && c < 0xa0) || cs_is_composing(c)) return 0;
    return cs_is_wide(c) ? 2 : 1;
}

int cs_is_lam_alef(long prev, long c) {
    return prev == 0x0644 && (c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627);
}

// "^" and the byte with bit 6 flipped, unless that is a control too.
static std::string cs_caret_form(int byte) {
    if (cs_is_control(byte ^ 0x40)) return cs_apply_format(cs_byte_format, byte);
    return std::string{'^', static_cast<char>(byte ^ 0x40)};
}

std::string cs_byte_repr(int byte) {
    byte &= 0xff;
    if (byte >= 0x80 && cs_utf8_active) return cs_apply_format(cs_byte_format, byte);
    if (!cs_is_control(byte)) return std::string(1, static_cast<char>(byte));
    if (byte == 27) return "ESC";
    if (byte >= 0x80) return cs_apply_format(cs_byte_format, byte);
    return cs_caret_form(byte);
}

std::string cs_control_repr(int byte) {
    byte &= 0xff;
    std::string repr = cs_byte_repr(byte);
    if (repr.size() != 1 || static_cast<unsigned char>(repr[0]) != byte) return repr;
    if (byte < 0x80) return std::string{'^', static_cast<char>(byte ^ 0x40)};
    static const char hex[] = "0123456789ABCDEF";
    return std::string{'<', hex[byte >> 4], hex[byte & 15], '>'};
}

std::string cs_ucs_repr(long c) {
    if (c == 27) return "ESC";
    if (c >= 0 && c <= 127 && cs_is_control(static_cast<int>(c)))
        return cs_caret_form(static_cast<int>(c));
    if (cs_is_unprintable(c)) return cs_apply_format(cs_ucs_format, c);
    unsigned char bytes[8];
    unsigned char* p = bytes;
    int saved = cs_utf8_active;
    cs_utf8_active = 1;
    u8_encode(c, &p);
    cs_utf8_active = saved;
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(p - bytes));
}

// ---------------------------------------------------------------------------
// UTF-8

int u8_length(int lead) {
    lead &= 0xff;
    if (lead < 0x80) return 1;
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    if (lead < 0xFE) return 6;
    return 1;
}

int u8_valid(const unsigned char* s) {
    int lead = s[0];
    if (lead == 0xFE || lead == 0xFF) return 0;
    int n = u8_length(lead);
    if (n == 1) return 1;
    if (lead == 0xC0 || lead == 0xC1) return 0;
    // The smallest lead of each length with no payload bits in the second
    // byte marks an overlong form.
    if ((lead == 0xE0 || lead == 0xF0 || lead == 0xF8 || lead == 0xFC) && (s[1] & lead) == 0x80)
        return 0;
    for (int i = 1; i < n; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF) return 0;
    return 1;
}

long u8_decode(const unsigned char* s) {
    int n = u8_length(s[0]);
    if (n == 1) return s[0];
    long c = s[0] & ((1 << (7 - n)) - 1);
    for (int i = 1; i < n; ++i)
        c = (c << 6) | (s[i] & 0x3F);
    return c;
}

// The UTF-8 forms: values below the limit take this many bytes, and the
// lead byte carries these marker bits.
struct CsUtf8Form {
    unsigned long below;
    int length;
    unsigned char lead;
};

static const CsUtf8Form CS_UTF8_FORMS[] = {
    {0x800, 2, 0xC0},     {0x10000, 3, 0xE0},      {0x200000, 4, 0xF0},
    {0x4000000, 5, 0xF8}, {0x80000000UL, 6, 0xFC},
};

void u8_encode(long c, unsigned char** p) {
    if (!cs_utf8_active || (c >= 0 && c < 0x80)) {
        *(*p)++ = static_cast<unsigned char>(c);
        return;
    }
    unsigned long u = c < 0 || c >= 0x80000000L ? 0xFFFDUL : static_cast<unsigned long>(c);
    const CsUtf8Form* form = CS_UTF8_FORMS;
    while (u >= form->below)
        ++form;
    for (int i = form->length - 1; i > 0; --i) {
        (*p)[i] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        u >>= 6;
    }
    (*p)[0] = static_cast<unsigned char>(form->lead | u);
    *p += form->length;
}

void u8_encode(long c, char** p) {
    unsigned char* q = reinterpret_cast<unsigned char*>(*p);
    u8_encode(c, &q);
    *p = reinterpret_cast<char*>(q);
}

long cs_step(const unsigned char** p, int direction, const unsigned char* limit) {
    if (!cs_utf8_active) {
        if (direction > 0) return *p < limit ? *(*p)++ : 0;
        return *p > limit ? *--(*p) : 0;
    }
    if (direction > 0) {
        if (*p >= limit || limit - *p < u8_length(**p)) {
            *p = limit;
            return 0;
        }
        long c = u8_decode(*p);
        *p += u8_length(**p);
        return c;
    }
    const unsigned char* from = *p;
    while (*p > limit) {
        --(*p);
        if (**p >= 0x80 && **p <= 0xBF) continue;
        // A lead whose sequence would reach past where the step began is
        // not decoded: those bytes are not the caller's to read.
        if (from - *p < u8_length(**p)) return **p;
        return u8_decode(*p);
    }
    return 0;
}

CharAttr attr_effective(CharAttr a) {
    if (a & CA_BINARY) a |= cs_binary_attr;
    if (a & CA_MATCH) a |= CA_STANDOUT;
    return static_cast<CharAttr>(a & ~(CA_BINARY | CA_MATCH));
}

int attr_equivalent(CharAttr a, CharAttr b) {
    return attr_effective(a) == attr_effective(b);
}
