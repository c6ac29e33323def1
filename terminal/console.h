#pragma once
// The only code that knows the screen: size, colour pairs, cursor moves,
// clearing, attributes, writing and the bells.

#include <cstddef>

#include "core/types.h"

extern int screen_height;
extern int screen_width;

void con_setup();
void con_open();
void con_close();
void con_lower_left();
void con_clear_eol();
void con_clear_bottom();
void con_attr_on(CharAttr a);
void con_attr_off();
void con_bell();
long con_write(const char* bytes, size_t count);
