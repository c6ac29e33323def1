#pragma once
// The display filter (the & command): lines that it hides are skipped by
// scrolling and by searching.

#include "base/types.h"

// Installs text as the filter with flags (SEARCH_NON_MATCHING already
// flipped by the caller, so that a plain pattern hides the lines that do
// not match); none or an empty text removes it. The screen is repainted.
// 0, or -1 when the pattern did not compile (reported; the old filter
// stays).
int filter_install(const char* text, int flags);
// Whether a display filter hides lines (never for the help text).
int filter_active();
// Whether the filter hides the line that starts at pos.
int line_hidden_by_filter(FilePos pos);
