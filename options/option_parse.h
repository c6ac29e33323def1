#pragma once
// Parsing option strings (the JORP variable, the command line) and the
// run-time option commands.

#include <string>

struct OptionSpec;

// Modes of opt_change; CHANGE_QUIET may be added to any of them to leave
// out the final report of the option's state.
constexpr int CHANGE_SHOW = 0;
constexpr int CHANGE_FLIP = 1;
constexpr int CHANGE_DEFAULT = 2;
constexpr int CHANGE_OPPOSITE = 3;
constexpr int CHANGE_QUIET = 0x40;

extern std::string every_file_command;

void opt_scan(const char* text);
// 1 while an option still waits for its value.
int opt_pending();
void opt_report_pending();

// The run-time option command, once the option and the value are known:
// lower is 1 when the letter typed was a-z or the long name typed began
// with a-z; value is the text typed after opt_value_prompt (empty when no
// value was asked for); mode is one of the CHANGE_ modes.
void opt_change(const OptionSpec* o, int lower, const char* value, int mode);
// 1 when the toggle command must ask for a value first.
int opt_wants_value(const OptionSpec* o);
// The prompt for that value.
const char* opt_value_prompt(const OptionSpec* o);
// "-" and the printable form of c, for messages about an option letter.
const char* opt_letter_name(int c);
