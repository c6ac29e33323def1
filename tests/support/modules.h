#pragma once
// Puts every module of jorp back to its start-up state, in start-up order,
// with the plain ASCII character set, so that a test starts from nothing.

void reset_modules();
