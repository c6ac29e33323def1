#pragma once
// The prompt language: the templates that say where the user is (the
// bottom-row prompt in three styles, the = status, the help and follow-mode
// texts) and their expansion into text for the screen.

#include <string>

// Room of the expansion buffer, its terminating byte included.
constexpr int PROMPT_BUFFER_SIZE = 200;

// The short, medium and long prompts (-m, -M), the = message, the prompt
// over the help text and the follow-mode message.
extern std::string prompt_templates[3];
extern std::string status_template;
extern std::string help_template;
extern std::string wait_template;

// Every template back to its default; the medium one is the more-mode
// template when more_mode is set.
void prompt_init();
// The template cell numbered as -P numbers them (OPT_PROMPT_SHORT ...
// OPT_PROMPT_WAIT); null for any other number.
std::string* prompt_template_slot(int which);

// Expands a template. With width > 0 it is text for the screen: names and
// other outside text in their printable form, and only the last width
// columns kept; with 0 the names stand as they are (for a shell command, or
// a message's "%s").
std::string prompt_expand(const char* template_text, int width);
// Expands a template into a shell command line: names stand as arguments
// (see name_as_argument), and nothing is cut, whatever its length.
std::string prompt_expand_command(const char* template_text);
// The bottom-row prompt for the current input (the help template while the
// help text is shown), cut to the screen; it ends the new-file state.
std::string prompt_current();
// What = reports: the status template, without a width limit.
std::string prompt_status_text();
// The message while follow mode waits for data.
std::string prompt_wait_text();
