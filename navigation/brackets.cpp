// Bracket matching. Placeholder: no bracket is ever looked for.
#include "navigation/brackets.h"

void bracket_match(int, int, int, int) {}
