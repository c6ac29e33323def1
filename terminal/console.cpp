// The console. Placeholder: a fixed 25 x 80 screen; text goes straight to
// standard output and every cursor or colour operation does nothing.
#include "terminal/console.h"

#include <unistd.h>

int screen_height = 25;
int screen_width = 80;

void con_setup() {}
void con_open() {}
void con_close() {}
void con_lower_left() {}
void con_clear_eol() {}
void con_clear_bottom() {}
void con_attr_on(CharAttr) {}
void con_attr_off() {}
void con_bell() {}
long con_write(const char* bytes, size_t count) { return write(1, bytes, count); }
