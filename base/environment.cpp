// Variables: the key-file layers that the key tables register, around the
// process environment.
#include "base/environment.h"

#include <cstdlib>

static EnvLayer env_before = nullptr;
static EnvLayer env_after = nullptr;

void env_init() {
    env_before = env_after = nullptr;
}

void env_set_layers(EnvLayer before, EnvLayer after) {
    env_before = before;
    env_after = after;
}

const char* env_var_value(const char* name) {
    const char* value = env_before ? env_before(name) : nullptr;
    if (value != nullptr) return value;
    value = std::getenv(name);
    // An empty value counts as unset for the system files' layer only: an
    // empty JORP is still an (empty) options string.
    if ((value == nullptr || *value == 0) && env_after) {
        const char* system = env_after(name);
        if (system != nullptr) value = system;
    }
    return value;
}
