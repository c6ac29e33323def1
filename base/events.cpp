// The pending events. Written by the signal handlers of terminal/keyboard,
// read and cleared by its process_events.
#include "base/events.h"

volatile sig_atomic_t pending_events = 0;
volatile sig_atomic_t interrupt_count = 0;
