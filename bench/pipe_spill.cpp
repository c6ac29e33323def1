// The least that reading a big pipe to its end costs when every byte must
// stay reachable in bounded memory: the pipe enlarged as jorp enlarges it,
// and its bytes moved by splice into an unlinked file in TMPDIR (else
// /tmp), with nothing else done. jorp's G on a pipe does this and more,
// so table.sh sets it beside jorp and `cat F | wc -l`.
//   pipe_spill < PIPE  ->  "bytes N"
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/spill-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return 1;
    unlink(path.c_str());
    fcntl(0, F_SETPIPE_SZ, 1 << 20);
    loff_t at = 0;
    for (;;) {
        struct pollfd p = {0, POLLIN, 0};
        if (poll(&p, 1, -1) < 0) return 1;
        ssize_t n = splice(0, nullptr, fd, &at, 1 << 20, SPLICE_F_NONBLOCK);
        if (n == 0) break;
        if (n < 0) return 1;
    }
    std::printf("bytes %lld\n", static_cast<long long>(at));
    return 0;
}
