#pragma once
// Line numbers: a cache of known (line, position) points and counting
// between them.

void ln_cache_reset();
