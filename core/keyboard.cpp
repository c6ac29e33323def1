// The keyboard and the interrupt signal. Placeholder: keys are read from
// descriptor 0 as they come; no raw mode, no signal handling.
#include "core/keyboard.h"

#include "core/os_services.h"
#include "core/startup.h"
#include "core/types.h"

volatile sig_atomic_t pending_events = 0;
int keyboard_fd = -1;
int std_input_fd = 0;
int erase_key = 8;
int erase_key2 = 8;
int kill_line_key = 21;

void kbd_init() {
    pending_events = 0;
    keyboard_fd = -1;
    std_input_fd = 0;
}

void kbd_open() {}

int kbd_read_key() {
    for (;;) {
        unsigned char byte = 0;
        long n = read_with_interrupt(keyboard_fd >= 0 ? keyboard_fd : 0, &byte, 1);
        if (n == READ_INTERRUPTED) return READ_INTERRUPTED;
        if (n < 0) quit_program(1);
        if (n == 1) return byte == 0 ? 224 : byte;
    }
}

void kbd_raw_mode(int) {}
void signals_install(int) {}
void process_events() { pending_events = 0; }
