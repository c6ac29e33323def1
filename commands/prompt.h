#pragma once
// The prompt language: templates for the bottom row and their expansion.

#include <string>

void prompt_init();
// The prompt for the bottom row, in the style that -m / -M choose; empty
// when it expands to nothing (the command loop then shows ":").
std::string prompt_current();
// The text of the = command.
std::string prompt_status_text();
// Expands template; with width above 0 only its last width characters.
std::string prompt_expand(const char* template_text, int width);
// The follow-mode message, expanded.
std::string prompt_wait_text();
