#pragma once
// Bracket matching: from the n-th bracket c in the top (forward) or bottom
// (backward) screen line to the partner that closes it.

void bracket_match(int c, int partner, int forward, int n);
