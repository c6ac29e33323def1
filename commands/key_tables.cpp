// Key binding tables and key-file variables. Placeholder until key files
// exist: no tables are loaded and variables come from the environment.
#include "commands/key_tables.h"

void keytab_init() {}
