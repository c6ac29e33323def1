#pragma once
// The top of jorp: start-up in its fixed order, which wires the layers
// together (hooks, the exit's work) and decides whether jorp pages or
// copies its input like cat.

#include <string>

// Program entry; ends through quit_program. The system key files are
// looked for under install_prefix.
[[noreturn]] void startup_main(int argc, char** argv, const char* install_prefix);
// Registers every hook through which a lower layer calls an upper one and
// the exit's work; the first step of start-up, and of every test's reset.
void startup_register_hooks();
// The bare invocation name of argv[0]: text after the last "/", then its
// extension removed.
std::string startup_invoked_name(const char* argv0);
