#pragma once
// Shell commands and pipes: a command run with the terminal given to it,
// and the text between the screen and a mark piped to a command.

// Runs command through the shell; done (null for none) is the message that
// waits for a key afterwards.
void run_shell_command(const char* command, const char* done);
// Pipes the text between the current position and mark to command: 0, or
// -1 when the range cannot be found or the pipe cannot be started.
int pipe_command(int mark, const char* command);
