#pragma once
// The source language of jorpkey: sections [commands], [editing] and
// [variables]; binding lines "KEYS ACTION [STRING]" with ^X, backslash
// escapes and <name> for special keys; "NAME = value" for variables.

#include <string>
#include <vector>

// Compiles source (called name in messages) into the bytes of a key file;
// false with every fault in *errors, each as "name:line: message".
bool keycomp_compile(const std::string& source, const std::string& name, std::string* file,
                     std::vector<std::string>* errors);

// The action names of a section's kind (KEYFILE_COMMANDS or
// KEYFILE_EDITING), then the markers that either kind takes.
std::vector<std::string> keycomp_action_names(unsigned char type);
