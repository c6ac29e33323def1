#pragma once
// The prompt language: templates for the bottom row and their expansion.

#include <string>

// The short, medium and long prompts (-m, -M), the = message, the prompt
// over the help text and the follow-mode message.
extern std::string prompt_templates[3];
extern std::string status_template;
extern std::string help_template;
extern std::string wait_template;

void prompt_init();
// The template cell numbered as -P numbers them (OPT_PROMPT_SHORT ...
// OPT_PROMPT_WAIT); null for any other number.
std::string* prompt_template_slot(int which);
// The prompt for the bottom row, in the style that -m / -M choose.
std::string prompt_current();
// The text of the = command.
std::string prompt_status_text();
// Expands template; with width above 0 only its last width characters.
std::string prompt_expand(const char* template_text, int width);
// The follow-mode message, expanded.
std::string prompt_wait_text();
