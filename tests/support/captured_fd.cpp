// A descriptor redirected into an unlinked temporary file while a test
// runs, then put back.
#include "support/captured_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "terminal/output.h"

CapturedFd::CapturedFd(int fd) : fd_(fd) {
    char name[] = "/tmp/jorp-capture-XXXXXX";
    file_ = mkstemp(name);
    unlink(name);
    fflush(nullptr);
    saved_ = dup(fd);
    dup2(file_, fd);
}

// What was never taken goes to the real descriptor: a test framework's
// failure report printed while the descriptor was caught is seen there.
CapturedFd::~CapturedFd() {
    std::string rest = take();
    dup2(saved_, fd_);
    if (!rest.empty() && write(fd_, rest.data(), rest.size()) < 0) rest.clear();
    close(saved_);
    close(file_);
}

std::string CapturedFd::take() {
    // The console holds the screen's bytes until jorp waits for a key; a
    // test reads them as the terminal would get them then.
    if (fd_ == 1) out_send();
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = pread(file_, buf, sizeof buf, read_at_)) > 0) {
        out.append(buf, static_cast<size_t>(n));
        read_at_ += n;
    }
    return out;
}
