#pragma once
// Child processes: a command line started through a shell, with chosen
// standard input and output, and waited for.

#include <sys/types.h>

// Starts `shell -c command`. in_fd and out_fd (when not -1) become the
// child's descriptors 0 and 1; the others it inherits. The child starts
// with every signal at its default action and none blocked, whatever jorp
// ignores or blocks meanwhile. The child's process id, or -1 with errno
// set.
pid_t child_start(const char* shell, const char* command, int in_fd, int out_fd);
// Waits for the child to end (interrupted waits go on); its exit status,
// 128 + the signal that killed it, or -1 when it cannot be waited for.
int child_wait(pid_t pid);
