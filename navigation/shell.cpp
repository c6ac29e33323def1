// Shell commands, the editor and pipes. While a child runs the terminal is
// its own: screen and raw mode left, Ctrl-C and Ctrl-\ ignored by jorp so
// that they stop the child alone; afterwards jorp takes the terminal back
// and paints the screen again. "!" and "v" run through the user's $SHELL,
// with the current file closed and opened again at its saved position
// afterwards (an editor's changes show); a pipe command runs through
// /bin/sh and reads the current input's bytes from jorp.
#include "navigation/shell.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "base/environment.h"
#include "base/os_services.h"
#include "display/position_table.h"
#include "input/buffer.h"
#include "navigation/marks.h"
#include "platform/child.h"
#include "platform/fd_io.h"
#include "platform/signals.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "terminal/repaint.h"

// Bytes gathered before each write to a pipe command.
constexpr int SHELL_PIPE_CHUNK = 8192;

// Wiring, set once by start-up.
static ShellFileHooks shell_files;

void shell_set_file_hooks(const ShellFileHooks& hooks) {
    shell_files = hooks;
}

static const char* shell_program() {
    const char* shell = env_var_value("SHELL");
    return shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
}

// "!command" on the bottom row, where the child's output then begins.
static void shell_show(const char* command) {
    con_clear_bottom();
    out_putc('!');
    out_puts_outside(command);
    out_putc('\n');
}

static void shell_give_terminal() {
    con_close();
    out_flush();
    kbd_raw_mode(0);
    signals_install(0);
    psig_ignore(SIGINT);
    psig_ignore(SIGQUIT);
}

static void shell_take_terminal() {
    signals_install(1);
    kbd_raw_mode(1);
}

static void shell_back_to_screen() {
    con_open();
    kbd_size_unknown();
    repaint_request(REPAINT_SCREEN);
}

// The message after the command, on the row below its output; the key
// that dismisses it runs as a command unless it is RETURN or space.
static void shell_done_message(const char* done) {
    do {
        out_puts(done);
        out_puts("  (press RETURN)");
        out_flush();
    } while (!message_key());
    out_putc('\n');
    out_flush();
}

void run_shell_command(const char* command, const char* done) {
    if (command[0] == '-')
        command++;
    else
        shell_show(command);
    FileEntry* held = shell_files.hold_current ? shell_files.hold_current() : nullptr;
    if (shell_files.open_entry) shell_files.open_entry(nullptr);
    shell_give_terminal();
    const char* shell = shell_program();
    pid_t pid = child_start(shell, command, -1, -1);
    if (pid > 0)
        child_wait(pid);
    else
        out_printf("%s\n", {system_error_text(shell)});
    shell_take_terminal();
    if (done != nullptr) shell_done_message(done);
    shell_back_to_screen();
    if (shell_files.recover_after_failure) shell_files.recover_after_failure(held);
}

// ---- pipes ----

// Sends the input from the current position through `to` (NO_POS: to the
// end), then on to the end of that line. 1 when the reader went away.
static int shell_send(int fd, FilePos from, FilePos to) {
    char chunk[SHELL_PIPE_CHUNK];
    int used = 0;
    int last = '\n';
    bool finishing = false;
    for (FilePos pos = from;; pos++) {
        if (!finishing && to != NO_POS && pos > to) {
            // The line is complete already when its newline was the last
            // byte sent (an empty line at the bottom).
            if (last == '\n') break;
            finishing = true;
        }
        int c = in_forw_get();
        if (c == END_OF_INPUT) break;
        chunk[used++] = static_cast<char>(c);
        last = c;
        if (used == SHELL_PIPE_CHUNK) {
            if (fd_write_all(fd, chunk, used) < used) return 1;
            used = 0;
        }
        if (finishing && c == '\n') break;
    }
    return fd_write_all(fd, chunk, used) < used ? 1 : 0;
}

static int shell_pipe_to(const char* command, FilePos from, FilePos to) {
    if (in_seek(from) != 0) {
        report_error("Cannot seek to start position");
        return -1;
    }
    int ends[2];
    pid_t pid = -1;
    if (pipe2(ends, O_CLOEXEC) == 0) {
        pid = child_start("/bin/sh", command, ends[0], -1);
        close(ends[0]);
        if (pid < 0) close(ends[1]);
    }
    if (pid < 0) {
        report_error("Cannot create pipe");
        return -1;
    }
    shell_show(command);
    shell_give_terminal();
    psig_ignore(SIGPIPE);
    shell_send(ends[1], from, to);
    close(ends[1]);
    child_wait(pid);
    psig_default(SIGPIPE);
    shell_take_terminal();
    shell_back_to_screen();
    return 0;
}

int pipe_command(int mark, const char* command) {
    FilePos at = mark_position(mark);
    if (at == NO_POS) return -1;
    FilePos top = pt_get(ROW_TOP);
    if (top == NO_POS) top = 0;
    FilePos bottom = pt_get(ROW_BOTTOM);
    if (mark == '.') return shell_pipe_to(command, top, bottom);
    if (at <= top) return shell_pipe_to(command, at, bottom);
    return shell_pipe_to(command, top, bottom == NO_POS ? NO_POS : at);
}
