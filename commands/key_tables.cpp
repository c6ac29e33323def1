// Key binding tables and key-file variables. Placeholder until key files
// exist: no tables are loaded and variables come from the environment.
#include "commands/key_tables.h"

#include <cstdlib>

const char* env_var_value(const char* name) { return std::getenv(name); }

void keytab_init() {}
