// Scrolling and repainting. Placeholder: only the repaint flag, which
// several modules set, exists yet.
#include "display/scroll.h"

int repaint_pending = 0;

void sc_run_deferred() {}
