#pragma once
// Signal dispositions, as small symmetric calls over sigaction: a handler,
// ignored, or the default. The handlers themselves live with the state
// they touch (core/keyboard.cpp).

using SigHandler = void (*)(int);

// Installs handler for sig with SA_RESTART, so that reads and writes that a
// signal interrupts simply go on. 0 done, 1 failed.
int psig_catch(int sig, SigHandler handler);
int psig_ignore(int sig);
int psig_default(int sig);
// Whether sig is currently ignored.
int psig_is_ignored(int sig);
// Stops the process with sig's default action, as if the handler were not
// there, and returns when the process is continued. Async-signal-safe.
void psig_stop_self(int sig);
// Sends sig to the other processes of the process group (children that
// share it), this process ignoring it from now on. Async-signal-safe.
void psig_pass_to_group(int sig);
// Ends the process by sig's default action, from inside its handler.
// Async-signal-safe.
[[noreturn]] void psig_die(int sig);
