#pragma once
// The prompt language: templates for the bottom row and their expansion.

#include <string>

void prompt_init();
// The follow-mode message, expanded.
std::string prompt_wait_text();
