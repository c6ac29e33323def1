// The repaint request: one cell, raised by whoever finds the screen stale,
// lowered only when a full paint has happened.
#include "terminal/repaint.h"

static int repaint_level = 0;
const int& repaint_pending = repaint_level;

void repaint_request(int level) {
    if (level > repaint_level) repaint_level = level;
}

void repaint_done() {
    repaint_level = 0;
}
