// The input preprocessor. JORPOPEN runs through /bin/sh for every file
// opened: in name mode its first output line names the file to read
// instead; in pipe mode ("|") its output is the input. JORPCLOSE runs when
// the file is left. Both are the user's formats, expanded here, never by
// printf; a name reaches them only in its quoted form.
#include "input/preprocessor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "base/environment.h"
#include "base/os_services.h"
#include "base/process.h"
#include "input/buffer.h"
#include "input/file_names.h"
#include "settings/option_table.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"

std::string preproc_command(const char* format, const char* const* args, int count) {
    std::string command;
    int used = 0;
    for (const char* f = format; *f; f++) {
        if (f[0] == '%' && f[1] == 's') {
            if (used < count) command += args[used];
            used++;
            f++;
        } else if (f[0] == '%' && f[1] == '%') {
            command += '%';
            f++;
        } else {
            command += *f;
        }
    }
    return command;
}

// The child's standard input is jorp's input when it processes "-", and
// /dev/null otherwise: never the terminal that the keyboard took over as
// descriptor 0, whose keys would become file data.
static FILE* preproc_start(const std::string& command, bool reads_stdin) {
    int source = reads_stdin ? std_input_fd : open("/dev/null", O_RDONLY | O_CLOEXEC);
    int saved = -1;
    if (source != 0 && source >= 0) {
        saved = fcntl(0, F_DUPFD_CLOEXEC, 3);
        dup2(source, 0);
    }
    // What the child writes to the terminal comes after jorp's screen.
    out_send();
    FILE* pipe = popen(command.c_str(), "re");
    if (saved >= 0) {
        dup2(saved, 0);
        close(saved);
    }
    if (!reads_stdin && source >= 0) close(source);
    return pipe;
}

// Pipe mode: the command's first byte decides. No byte means the file is
// read as if there were no preprocessor.
static bool preproc_take_pipe(FILE* pipe, int* fd, FILE** pipe_out, std::string* replacement) {
    unsigned char byte = 0;
    if (read_with_interrupt(fileno(pipe), &byte, 1) != 1) {
        pclose(pipe);
        return false;
    }
    ch_ungetchar(byte);
    *fd = fileno(pipe);
    *pipe_out = pipe;
    replacement->assign(1, '-'); // a literal here trips a false -Wrestrict in g++ 12
    return true;
}

// Name mode: the first line of the output, without its newline, is a raw
// name, stored like every other name: it opens as printed, and reaches a
// command only in a form the shell reads back.
static bool preproc_take_name(FILE* pipe, std::string* replacement) {
    std::string line;
    int c;
    while ((c = getc(pipe)) != EOF && c != '\n')
        line += static_cast<char>(c);
    pclose(pipe);
    if (line.empty()) return false;
    *replacement = stored_name(line.c_str());
    return true;
}

bool preproc_open(const char* name, int* fd, FILE** pipe, std::string* replacement) {
    if (!opt_use_jorpopen || secure_mode) return false;
    ch_ungetchar(-1);
    const char* format = env_var_value("JORPOPEN");
    if (format == nullptr) return false;
    bool pipe_mode = *format == '|';
    if (pipe_mode) format++;
    bool is_stdin = std::strcmp(name, "-") == 0;
    if (*format == '-') {
        format++;
    } else if (is_stdin) {
        return false;
    }
    if (!name_reaches_shell(name)) return false;
    std::string argument = name_as_argument(name);
    const char* args[] = {argument.c_str()};
    FILE* started = preproc_start(preproc_command(format, args, 1), is_stdin);
    if (started == nullptr) return false;
    if (pipe_mode) return preproc_take_pipe(started, fd, pipe, replacement);
    return preproc_take_name(started, replacement);
}

void preproc_close(const char* replacement, const char* name, FILE* pipe) {
    if (pipe != nullptr) pclose(pipe);
    if (secure_mode) return;
    const char* format = env_var_value("JORPCLOSE");
    if (format == nullptr || !name_reaches_shell(name) || !name_reaches_shell(replacement)) return;
    std::string arguments[] = {name_as_argument(name), name_as_argument(replacement)};
    const char* args[] = {arguments[0].c_str(), arguments[1].c_str()};
    FILE* started = preproc_start(preproc_command(format, args, 2), false);
    if (started == nullptr) return;
    // Read to the end rather than close early: a command that prints
    // something must not die of a broken pipe before it has cleaned up.
    while (getc(started) != EOF) {
    }
    pclose(started);
}
