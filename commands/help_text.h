#pragma once
// The built-in help text, shown as a file of its own.

#include "base/types.h"

extern const char* const help_text;
extern const FilePos help_text_length;
