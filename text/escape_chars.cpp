// The two character sets of ANSI escape sequences, from the environment.
#include "text/escape_chars.h"

#include <array>
#include <cstddef>

#include "base/environment.h"

static const char ESC_DEFAULT_END_CHARS[] = "m";
// ":" joins the sub-parameters of colours ("38:5:208").
static const char ESC_DEFAULT_MID_CHARS[] = "0123456789;:[?!\"'#%()*+ ";

// Control bytes never join a sequence, whatever the variable says: they are
// shown by their printable form, and ESC always starts a new sequence.
static std::array<bool, 128> esc_char_set(const char* value, const char* fallback) {
    if (value == nullptr || *value == '\0') value = fallback;
    std::array<bool, 128> set{};
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(value); *s; ++s)
        if (*s >= 0x20 && *s < 0x7F) set[*s] = true;
    return set;
}

static std::array<bool, 128> esc_end_chars = esc_char_set(nullptr, ESC_DEFAULT_END_CHARS);
static std::array<bool, 128> esc_mid_chars = esc_char_set(nullptr, ESC_DEFAULT_MID_CHARS);

void esc_init() {
    esc_end_chars = esc_char_set(env_var_value("JORPANSIENDCHARS"), ESC_DEFAULT_END_CHARS);
    esc_mid_chars = esc_char_set(env_var_value("JORPANSIMIDCHARS"), ESC_DEFAULT_MID_CHARS);
}

int esc_is_end(int c) {
    return c >= 0 && c < 128 && esc_end_chars[static_cast<size_t>(c)];
}

int esc_is_mid(int c) {
    return c >= 0 && c < 128 && !esc_end_chars[static_cast<size_t>(c)] &&
           esc_mid_chars[static_cast<size_t>(c)];
}
