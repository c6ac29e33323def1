// Shell commands and pipes. Placeholder: nothing is run.
#include "navigation/shell.h"

void run_shell_command(const char*, const char*) {}
int pipe_command(int, const char*) {
    return 0;
}
