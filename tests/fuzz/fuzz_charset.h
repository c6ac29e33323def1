#pragma once
// The character set a fuzz input asks for, chosen by one of its bytes.
// Selecting one puts the whole character-set state back to its start, so
// inputs stay independent.

#include "text/charset.h"
#include "text/escape_chars.h"

inline const char* fuzz_charset(int choice) {
    static const char* const names[] = {"ascii", "latin1", "utf-8"};
    const char* name = names[choice % 3];
    cs_init();
    cs_select_named(name, 1);
    esc_init();
    return name;
}
