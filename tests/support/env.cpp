/*
 * Sets or removes one environment variable, removing it when value is null.
 */
#include "support/env.h"

#include <cstdlib>

void set_test_env(const char* name, const char* value) {
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}
