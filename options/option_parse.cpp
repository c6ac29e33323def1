// Option parsing. Placeholder: option strings are not read yet, so every
// option keeps its default.
#include "options/option_parse.h"

std::string every_file_command;

void opt_scan(const char*) {}
int opt_pending() { return 0; }
void opt_report_pending() {}
