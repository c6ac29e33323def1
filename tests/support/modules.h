#pragma once
// Puts every module of jorp back to its start-up state, in start-up order,
// with the plain ASCII character set, so that a test starts from nothing.

void reset_modules();
// reset_modules, then standard output taken as a terminal of the given
// size on which the display has started.
void reset_modules_on_screen(int height, int width);
