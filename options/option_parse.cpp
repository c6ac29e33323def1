// Option parsing. Placeholder: option strings are not read yet, so every
// option keeps its default, and the option command changes nothing.
#include "options/option_parse.h"

std::string every_file_command;

void opt_scan(const char*) {}
int opt_pending() { return 0; }
void opt_report_pending() {}

void opt_change(const OptionSpec*, int, const char*, int) {}
int opt_wants_value(const OptionSpec*) {
    return 0;
}
const char* opt_value_prompt(const OptionSpec*) {
    return "?";
}
const char* opt_letter_name(int c) {
    static char name[3] = "-";
    name[1] = static_cast<char>(c);
    return name;
}
