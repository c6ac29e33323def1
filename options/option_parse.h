#pragma once
// Parsing option strings (the JORP variable, the command line) and the
// run-time option commands.

#include <string>

extern std::string every_file_command;

void opt_scan(const char* text);
// 1 while an option still waits for its value.
int opt_pending();
void opt_report_pending();
