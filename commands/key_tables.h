#pragma once
// Key binding tables and the variables that key files define.

// The one way jorp reads its environment once start-up has begun: user
// key-file variables, then the process environment, then system key-file
// variables. Null when unset.
const char* env_var_value(const char* name);

void keytab_init();
