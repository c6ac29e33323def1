// File names. Being written: names pass unchanged.
#include "input/file_names.h"

char open_quote = '"';
char close_quote = '"';

void names_init() {}
int is_metachar(int) { return 0; }
bool quote_for_shell(const char* name, std::string* quoted) { *quoted = name; return true; }
std::string unquote_from_shell(const char* name) { return name; }
std::string expand_percent(const char* text) { return text; }
std::string expand_names(const char* text) { return text; }
bool complete_names(const char*, std::string*) { return false; }
const char* path_last_component(const char* name) { return name; }
int is_directory(const char*) { return 0; }
bool bad_file_message(const char*, std::string*) { return false; }
int binary_test(int) { return 0; }
bool find_home_file(const char*, std::string*) { return false; }
void namelist_split(NameList*, char*) {}
char* namelist_next(NameList*, char*) { return nullptr; }
char* namelist_prev(NameList*, char*) { return nullptr; }
