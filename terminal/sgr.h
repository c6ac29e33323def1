#pragma once
// The SGR parameters of the input's own colour sequences (-R), read as a
// terminal reads them into the state it draws text in.

#include <cstddef>

struct TermSgr;

// Applies the parameters ("1;38;5;208", "38:2::10:200:30", "" for a reset)
// to *state. 1, leaving *state as it was, when they are not ones jorp can
// use (a byte that is not a digit, ";" or ":", a colour out of range).
int sgr_apply(TermSgr* state, const char* params, size_t count);
