// Line numbers. Placeholder: nothing is cached.
#include "display/line_numbers.h"

void ln_cache_reset() {}
