#pragma once
// Shell commands and pipes: a command run with the terminal given to it,
// and the text between the screen and a mark piped to a command.

struct FileEntry;

// Why a command that needs a file name is not run: the name holds a
// control character (or, with the double-quote form, a character the
// shell expands), so no command line can carry it.
constexpr char SHELL_NAME_REFUSED[] = "The file name cannot be given to a shell command";

// Runs command through the shell; done (null for none) is the message that
// waits for a key afterwards. A command starting with "-" runs without
// being shown first (the "-" dropped).
void run_shell_command(const char* command, const char* done);
// Pipes the text between the current position and mark to command: 0 when
// the command ran, or -1 when the range cannot be found or the pipe cannot
// be started (reported).
int pipe_command(int mark, const char* command);

// How a shell command closes the current file and opens it again
// afterwards (file switching lives above navigation). Start-up registers
// them.
struct ShellFileHooks {
    FileEntry* (*hold_current)() = nullptr;
    int (*open_entry)(FileEntry* entry) = nullptr;
    void (*recover_after_failure)(FileEntry* entry) = nullptr;
};
void shell_set_file_hooks(const ShellFileHooks& hooks);
