// Whole-buffer writes for the screen, the pass-through copy and the log
// file. Async-signal-safe: the signal handlers give the terminal back with it.
#include "platform/fd_io.h"

#include <unistd.h>

#include <cerrno>

long fd_write_all(int fd, const void* bytes, size_t count) {
    const char* p = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}
