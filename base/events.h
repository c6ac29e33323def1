#pragma once
// Events that signal handlers raise and the main loop consumes: the only
// state that asynchronous code writes.

#include <csignal>

// Ctrl-C was pressed.
constexpr int PENDING_INTERRUPT = 1;
// SIGTERM or SIGHUP arrived (or the terminal went away): jorp ends
// through the same clean-up as q, from the main loop.
constexpr int PENDING_TERMINATE = 2;
// What long operations test to stop early.
constexpr int PENDING_ABORT_MASK = 3;
// jorp was continued after a stop and has taken the terminal again: the
// screen must be painted whole. Not in the abort mask.
constexpr int PENDING_REPAINT = 4;
// The terminal changed size: the screen is measured and painted again.
// Not in the abort mask: a long operation finishes first.
constexpr int PENDING_RESIZE = 8;

extern volatile sig_atomic_t pending_events;
// Ctrl-C presses so far: a reader can tell that one came since it looked,
// even after the event was handled.
extern volatile sig_atomic_t interrupt_count;

// Whether a long operation must stop now (Ctrl-C is pending).
inline bool abort_pending() { return (pending_events & PENDING_ABORT_MASK) != 0; }
