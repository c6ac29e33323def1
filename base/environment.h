#pragma once
// The one way jorp reads its environment once start-up has begun. Key files
// may define variables too: their layers are asked before (user files) and
// after (system files) the process environment.

using EnvLayer = const char* (*)(const char* name);

// Either layer may be null.
void env_set_layers(EnvLayer before, EnvLayer after);
// The value of name, or null when no layer and no environment sets it.
const char* env_var_value(const char* name);
// Forgets the layers.
void env_init();
