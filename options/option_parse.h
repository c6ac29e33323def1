#pragma once
// Option strings (the JORP or MORE variable, the command line) turned into
// option values, and the run-time option commands: query, toggle or set,
// back to the default, opposite of the default.

#include <string>

struct OptionSpec;

// Modes of opt_change; CHANGE_QUIET may be added to any of them to leave
// out the final report of the option's state.
constexpr int CHANGE_SHOW = 0;
constexpr int CHANGE_FLIP = 1;
constexpr int CHANGE_DEFAULT = 2;
constexpr int CHANGE_OPPOSITE = 3;
constexpr int CHANGE_QUIET = 0x40;

// The command of "++", run whenever a file is opened; empty for none.
extern std::string every_file_command;

// Fractions (-j.5, -#.25, N.5%) are millionths.
constexpr int FRACTION_SCALE = 1000000;

// Parses one option string. A private copy of it lives until the end of
// the run, so handlers may keep the texts they are given. Errors end the
// program with status 1.
void opt_scan(const char* text);
// 1 while an option still waits for its value (the next string is it).
int opt_pending();
// "Value is required after ..." for the option still waiting.
void opt_report_pending();

// The run-time option command, once the option and the value are known:
// o from opt_find_letter or opt_find_long (null reports "No such option");
// lower is 1 when the letter typed was a-z or the long name typed began
// with a-z; value is the text typed after opt_value_prompt (empty when no
// value was asked for); mode is one of the CHANGE_ modes.
void opt_change(const OptionSpec* o, int lower, const char* value, int mode);
// 1 when the toggle command must ask for a value first (an integer or text
// option that may be changed).
int opt_wants_value(const OptionSpec* o);
// The prompt for that value; "?" for any other option.
const char* opt_value_prompt(const OptionSpec* o);

// "-x (--long-name)", or "--long-name" for an option without a letter.
// The text stays valid until the next call.
const char* opt_display_name(const OptionSpec* o);
// "-" and the printable form of c, for messages about an option letter.
// The text stays valid until the next call.
const char* opt_letter_name(int c);

// A decimal number at *cursor after blanks, with an optional "-"; the
// cursor moves past the digits. Without digits: with error given, *error
// is 1 and the result -1; else "Number is required after <name>" and the
// program ends with status 1. Saturates at the limits of an int.
int opt_parse_number(const char** cursor, const char* name, int* error);
// The digits at *cursor (the caller stepped over the ".") as millionths:
// "5" is 500000, digits past the sixth are dropped. Fails as above.
int opt_parse_fraction(const char** cursor, const char* name, int* error);
// Cuts a text value out of the option string at text, which it may change
// in place; *value is the value, which lives until the end of the run. The
// value ends at the end of the string, at "$" (dropped), or at the first
// character outside allowed (null: none is outside): a blank, tab or "-"
// there is dropped, any other character is where parsing goes on. Returns
// where parsing goes on. An empty text ends the program with status 1.
char* opt_parse_text(char* text, const char** value, const char* name, const char* allowed);

// Nothing pending, no start-up command, no "++" command.
void opt_parse_init();
