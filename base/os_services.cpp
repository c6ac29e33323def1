// OS services: the one blocking read of jorp (keys and file data alike),
// which Ctrl-C breaks off by a jump out of its wait; the clock; system
// error texts; percentages of a file length.
#include "base/os_services.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <csignal>
#include <cstring>

#include "base/events.h"
#include "base/process.h"

volatile int read_in_progress = 0;
static sigjmp_buf read_jump_point;
// Counts the break-offs, so that one that comes just before a wait begins
// (while the screen is flushed, too early for the jump) still ends it.
static volatile sig_atomic_t read_break_count = 0;
// Wiring, set once by start-up; os_init leaves it.
static OsHook os_before_wait = nullptr;
static int os_counted_fd = -1;
static int os_empty_reads = 0;

constexpr int OS_MAX_EMPTY_READS = 20;

void os_init() {
    read_in_progress = 0;
    os_counted_fd = -1;
    os_empty_reads = 0;
}

void os_set_before_wait(OsHook hook) {
    os_before_wait = hook;
}

void os_count_empty_reads_of(int fd) {
    os_counted_fd = fd;
    os_empty_reads = 0;
}

// A terminal that reports end of file for ever would spin the command loop.
// Files legitimately end and are read again, so only the keyboard counts.
static void os_count_empty_read(int fd, long n) {
    if (fd != os_counted_fd) return;
    if (n != 0) {
        os_empty_reads = 0;
    } else if (++os_empty_reads > OS_MAX_EMPTY_READS) {
        quit_program(1);
    }
}

// Waits until a read of fd will not block; hang-ups and errors are left for
// the read to report.
static int os_wait_readable(int fd) {
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    struct pollfd p = {fd, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, -1);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return -1;
    if (p.revents & POLLNVAL) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

// Data that is there already (a file on disk, a pipe holding bytes) is read
// without a wait, and what the screen update in progress has drawn is not
// sent half done for it. The keyboard always counts as a wait: what was
// drawn is shown before a key is read.
static bool os_will_wait(int fd) {
    if (fd == os_counted_fd) return true;
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 0) <= 0;
}

// A signal that ends jorp stops every read; Ctrl-C stops the reads of
// data until it is handled (a key may still be read from the keyboard, the
// counted descriptor, to dismiss a message).
// Checked once the jump is armed, so that none comes too early for both.
static bool os_read_stopped(int fd) {
    int stops = fd == os_counted_fd ? PENDING_TERMINATE : PENDING_ABORT_MASK;
    return (pending_events & stops) != 0;
}

// One transfer out of fd once it is readable (a read, a splice); the
// bytes moved, 0 at the end, -1 with errno set.
using OsTransfer = long (*)(int fd, void* context);

// No object with a destructor may live in this frame: the interrupt
// handler leaves it with siglongjmp. Only the wait for data may be left that
// way: once the transfer has moved bytes, a jump would lose them, so it runs
// outside the window (after poll it does not block).
static long os_transfer_with_interrupt(int fd, OsTransfer transfer, void* context) {
    for (;;) {
        if (sigsetjmp(read_jump_point, 1) != 0) {
            read_in_progress = 0;
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            return READ_INTERRUPTED;
        }
        sig_atomic_t breaks = read_break_count;
        bool wait = os_will_wait(fd);
        if (wait && os_before_wait) os_before_wait();
        read_in_progress = 1;
        if (read_break_count != breaks || os_read_stopped(fd)) {
            read_in_progress = 0;
            return READ_INTERRUPTED;
        }
        int waited = wait ? os_wait_readable(fd) : 0;
        read_in_progress = 0;
        if (waited != 0) return -1;
        long n = transfer(fd, context);
        int saved_errno = errno;
        os_count_empty_read(fd, n);
        if (n >= 0) return n;
        if (saved_errno != EINTR && saved_errno != EAGAIN) {
            errno = saved_errno;
            return -1;
        }
    }
}

long read_with_interrupt(int fd, void* buffer, size_t length) {
    struct Room {
        void* buffer;
        size_t length;
    } room{buffer, length};
    return os_transfer_with_interrupt(
        fd,
        [](int from, void* context) -> long {
            auto* r = static_cast<Room*>(context);
            return read(from, r->buffer, r->length);
        },
        &room);
}

long splice_with_interrupt(int fd, int to_fd, int64_t to_offset, size_t length) {
    struct Place {
        int fd;
        loff_t offset;
        size_t length;
    } place{to_fd, static_cast<loff_t>(to_offset), length};
    // Not blocking on the pipe: poll said it holds bytes, and an empty one
    // (another reader took them) sends the call back to the wait.
    return os_transfer_with_interrupt(
        fd,
        [](int from, void* context) -> long {
            auto* p = static_cast<Place*>(context);
            return splice(from, nullptr, p->fd, &p->offset, p->length, SPLICE_F_NONBLOCK);
        },
        &place);
}

void read_break_off() {
    read_break_count = read_break_count + 1;
    if (read_in_progress) siglongjmp(read_jump_point, 1);
}

time_t time_now() {
    return time(nullptr);
}

std::string system_error_text(const char* name) {
    return std::string(name) + ": " + std::strerror(errno);
}

int percent_of(FilePos part, FilePos whole) {
    double percent = static_cast<double>(part) * 100.0 / static_cast<double>(whole) + 0.5;
    // A part far beyond the whole (a file that shrank) must not overflow.
    return static_cast<int>(
        std::clamp(percent, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

FilePos pos_at_percent(FilePos length, int percent, long fraction) {
    int64_t ppm = fraction / 100 + static_cast<int64_t>(percent) * 10000;
    if (ppm == 0) return 0;
    double pos = static_cast<double>(length) * static_cast<double>(ppm) / 1000000.0 + 0.5;
    return static_cast<FilePos>(std::clamp(pos, -9.0e18, 9.0e18));
}
