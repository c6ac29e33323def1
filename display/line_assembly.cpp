// Line assembly. Placeholder: only the ANSI sequence character sets, at
// their defaults.
#include "display/line_assembly.h"

#include <cstring>

void la_init() {}

int la_is_ansi_end(int c) { return c == 'm'; }

int la_is_ansi_mid(int c) { return c != 0 && std::strchr("0123456789;[?!\"'#%()*+ ", c) != nullptr; }
