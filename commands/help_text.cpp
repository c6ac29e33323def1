// The built-in help text. Placeholder: a single line until the help screen
// is written.
#include "commands/help_text.h"

#include <cstring>

const char* const help_text = "jorp: help is not written yet.\n";
const FilePos help_text_length = static_cast<FilePos>(std::strlen(help_text));
