// The process-wide flags, allocation and the exit. Nothing here knows the
// screen or the files: the exit runs the hooks that start-up registered.
#include "base/process.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/fd_io.h"

int secure_mode = 0;
int stdout_is_terminal = 0;
int display_started = 0;
int exit_in_progress = 0;
int exit_status = 0;
ScreenAnchor initial_anchor;
int help_at_start = 0;
std::string invoked_name;
std::string editor_command;
std::string editor_prompt;

// Wiring, set once by start-up; process_init leaves it.
static ProcessHook process_close_work = nullptr;
static ProcessHook process_give_back = nullptr;
static ProcessMessageHook process_report = nullptr;

void process_init() {
    secure_mode = stdout_is_terminal = display_started = 0;
    exit_in_progress = exit_status = 0;
    initial_anchor = ScreenAnchor{};
    help_at_start = 0;
    invoked_name.clear();
    editor_command.clear();
    editor_prompt.clear();
}

void process_set_exit_hooks(ProcessHook close_work, ProcessHook give_back) {
    process_close_work = close_work;
    process_give_back = give_back;
}

void process_set_error_hook(ProcessMessageHook report) {
    process_report = report;
}

void quit_program(int status) {
    // A negative status means "exit as already decided": quit_program(1) followed by a nested
    // quit_program(-1) still exits with 1, because the first call saved 1 in exit_status.
    if (status < 0) {
        status = exit_status;
    } else {
        exit_status = status;
    }
    // The flag is set before close_work runs, so a failure inside it that calls quit_program again
    // skips the close work instead of recursing, yet still reaches give_back and the exit.
    if (!exit_in_progress) {
        exit_in_progress = 1;
        if (process_close_work) process_close_work();
    }
    if (process_give_back) process_give_back();
    std::exit(status);
}

void process_fatal(const char* message) {
    if (process_report) {
        process_report(message);
    } else {
        // Before start-up registers the error hook, the message goes straight to descriptor 2 with
        // a newline added.
        fd_write_all(2, message, std::strlen(message));
        fd_write_all(2, "\n", 1);
    }
    quit_program(1);
}

void process_out_of_memory() {
    process_fatal("Cannot allocate memory");
}

void* alloc_or_die(size_t count, size_t size) {
    // A zero count or size is raised to 1, so that a null from calloc can only mean failure:
    // alloc_or_die(0, 8) yields an 8-byte zeroed block.
    void* block = std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
    if (block == nullptr) process_out_of_memory();
    return block;
}

const char* skip_blanks(const char* text) {
    // A NUL ends the scan too, since it is neither a space nor a tab.
    while (*text == ' ' || *text == '\t')
        text++;
    return text;
}
