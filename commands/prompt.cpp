// Prompts. Placeholder: no templates yet; the follow-mode message is its
// default text.
#include "commands/prompt.h"

void prompt_init() {}
std::string prompt_wait_text() { return "Waiting for data"; }
