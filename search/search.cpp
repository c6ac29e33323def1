// Search state. Placeholder: no pattern, no highlights, nothing hidden.
#include "search/search.h"

void search_state_reset() {}
void hilite_list_clear() {}
