#pragma once
// The screen position table: the input position shown on each screen row.

#include "core/types.h"

void pt_resize();
void pt_clear();
// The topmost screen row whose position is known, with its 1-based row.
void pt_anchor(ScreenAnchor* anchor);
