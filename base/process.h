#pragma once
// Process-wide state that start-up decides once, the allocation that never
// fails and the orderly exit. The exit's work above this layer (closing the
// file, saving history, giving the terminal back) is registered as hooks by
// start-up, so that any layer may end the program.

#include <cstddef>

#include <string>

#include "base/types.h"

extern int secure_mode;
extern int stdout_is_terminal;
extern int display_started;
extern int exit_in_progress;
extern int exit_status;
extern ScreenAnchor initial_anchor;
// -? at start-up: the help text becomes the first file.
extern int help_at_start;
extern std::string invoked_name;
extern std::string editor_command;
extern std::string editor_prompt;

using ProcessHook = void (*)();
using ProcessMessageHook = void (*)(const char* message);

// close_work runs once, on the first quit; give_back on every quit, the
// second one included (a failure while closing may end the program again).
void process_set_exit_hooks(ProcessHook close_work, ProcessHook give_back);
// Where fatal messages go; standard error until set.
void process_set_error_hook(ProcessMessageHook report);

// Ends the program. A negative status exits with the one saved earlier.
[[noreturn]] void quit_program(int status);
// Reports message through the error hook, then ends with status 1.
[[noreturn]] void process_fatal(const char* message);
// "Cannot allocate memory" and status 1.
[[noreturn]] void process_out_of_memory();
// Zero-filled block of count * size bytes; never null.
void* alloc_or_die(size_t count, size_t size);
// First character that is neither a space nor a tab.
const char* skip_blanks(const char* text);

// Resets the state (not the hooks), for tests.
void process_init();
