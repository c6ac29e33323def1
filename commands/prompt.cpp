// Prompts. Placeholder: no templates yet, so every prompt is empty (the
// command loop shows ":") and a template expands to itself; the
// follow-mode message is its default text.
#include "commands/prompt.h"

void prompt_init() {}
std::string prompt_wait_text() { return "Waiting for data"; }
std::string prompt_current() {
    return std::string();
}
std::string prompt_status_text() {
    return std::string();
}
std::string prompt_expand(const char* template_text, int) {
    return template_text;
}
