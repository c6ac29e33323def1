// Screen position table. Placeholder: nothing is ever shown, so no row has
// a position.
#include "display/position_table.h"

void pt_resize() {}
void pt_clear() {}
void pt_anchor(ScreenAnchor* anchor) { *anchor = ScreenAnchor{}; }
