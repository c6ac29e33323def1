#pragma once
// The spine of jorp: start-up in its fixed order, the orderly exit, and the
// process-wide state that start-up decides once.

#include <cstddef>
#include <string>

#include "core/types.h"

extern int secure_mode;
extern int stdout_is_terminal;
extern int display_started;
extern int exit_in_progress;
extern int exit_status;
extern int help_at_start;
extern ScreenAnchor initial_anchor;
extern std::string invoked_name;
extern std::string editor_command;
extern std::string editor_prompt;

// Program entry; ends through quit_program.
[[noreturn]] void startup_main(int argc, char** argv);

// Ends the program. A negative status exits with the one saved earlier.
[[noreturn]] void quit_program(int status);

// Zero-filled block of count * size bytes; never null ("Cannot allocate
// memory" and status 1 instead).
void* alloc_or_die(size_t count, size_t size);

// First character that is neither a space nor a tab.
const char* skip_blanks(const char* text);

// The bare invocation name of argv[0]: text after the last "/", then its
// extension removed.
std::string startup_invoked_name(const char* argv0);

// Resets the start-up state, for tests.
void startup_init();
