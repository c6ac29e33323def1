// The command loop. Placeholder: no commands are read yet, so the loop ends
// at once and pushed-back keys are dropped.
#include "commands/command_loop.h"

int horiz_shift = 0;

void command_loop() {}
void push_back_key(int) {}
void push_back_keys(const char*) {}
