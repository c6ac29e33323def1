// The log file: a copy of piped input, opened by -o / -O (asking before
// an existing file is replaced) and written by the block cache as bytes
// arrive. Its descriptor, name and force flag live here alone.
#include "input/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/process.h"
#include "input/buffer.h"
#include "input/file_names.h"
#include "platform/fd_io.h"
#include "terminal/output.h"

int log_fd = -1;
std::string log_name;
int log_force_overwrite = 0;

void log_init() {
    log_fd = -1;
    log_name.clear();
    log_force_overwrite = 0;
}

void log_close() {
    if (log_fd >= 0) close(log_fd);
    log_fd = -1;
    log_name.clear();
}

static int open_log_create(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

static int open_log_append(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0 && lseek(fd, 0, SEEK_END) < 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// One answer to the log-file question: 1 when it settled the matter.
static int open_log_answer(int key, const std::string& path) {
    int fd;
    if (key == 'O' || key == 'o') {
        fd = open_log_create(path);
    } else if (key == 'A' || key == 'a') {
        fd = open_log_append(path);
    } else if (key == 'D' || key == 'd' || key == READ_INTERRUPTED) {
        return 1;
    } else if (key == 'q') {
        quit_program(0);
    } else {
        return 0;
    }
    if (fd < 0) {
        report_error("Cannot write to \"%s\"", {path});
        return 1;
    }
    log_fd = fd;
    return 1;
}

void logfile_open(const char* name) {
    if ((in_flags() & IN_SEEKABLE) || secure_mode) return;
    std::string path = unquote_from_shell(name);
    // stat, not open: an existing file that cannot be read is still asked
    // about rather than overwritten.
    struct stat st;
    int key = 'O';
    if (stat(path.c_str(), &st) == 0 && !log_force_overwrite)
        key = ask_user("Warning: \"%s\" exists; Overwrite, Append or Don't log? ", {path});
    while (!open_log_answer(key, path))
        key = ask_user("Overwrite, Append, or Don't log? (Type \"O\", \"A\", \"D\" or \"q\") ");
}

int log_write(const void* bytes, size_t count) {
    if (log_fd < 0) return 1;
    if (fd_write_all(log_fd, bytes, count) == static_cast<long>(count)) return 0;
    report_error("Warning: log file is incomplete");
    log_close();
    return 1;
}
