#pragma once
// File names as the shell reads them: quoting and unquoting, "%" and "#"
// substitution, wildcard expansion and completion, name lists, and the tests
// that refuse directories and special files or recognise binary files.

#include <string>

extern char open_quote;
extern char close_quote;

int is_metachar(int c);
// The text that escapes a metacharacter (JORPMETAESCAPE, read on every
// use; a backslash when unset).
std::string metaescape_text();
// The name quoted for /bin/sh; false when it cannot be quoted.
bool quote_for_shell(const char* name, std::string* quoted);
std::string unquote_from_shell(const char* name);
// Whether a command line may carry the stored name: it is in the form that
// quote_for_shell gives (a name that could not be quoted is stored raw and
// must never reach /bin/sh).
bool name_reaches_shell(const char* name);
std::string expand_percent(const char* text);
// expand_percent for a shell command line, each name as name_as_argument
// gives it; false when a name it would bring in cannot reach the shell.
bool expand_percent_command(const char* text, std::string* command);
// A stored name as a command's argument: a relative name that starts with
// "-" would be read as an option, so it goes as "./name".
std::string name_as_argument(const char* name);
std::string expand_names(const char* text);
bool complete_names(const char* prefix, std::string* names);
const char* path_last_component(const char* name);
int is_directory(const char* name);
// The message that refuses the name, or false when it may be opened.
bool bad_file_message(const char* name, std::string* message);
int binary_test(int fd);
bool find_home_file(const char* name, std::string* path);

// A name list split in place: names are the non-empty runs between zero
// bytes from start to end.
struct NameList {
    char* start = nullptr;
    char* end = nullptr;
};
void namelist_split(NameList* list, char* text);
char* namelist_next(NameList* list, char* name);
char* namelist_prev(NameList* list, char* name);

void names_init();
