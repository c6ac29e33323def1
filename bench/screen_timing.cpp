// How soon jorp shows a screen on a terminal: runs JORP FILE in an 80x24
// pseudo-terminal and times (1) from the start until FIRST_MARK (the text
// of the last row of the first screen) has been written, and (2) from the
// key G until LAST_MARK (the text of the file's last line) has been written.
//   screen_timing JORP FILE FIRST_MARK LAST_MARK
//   -> "first_screen_ms A  end_screen_ms B"
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Reads the program's output until it holds mark (searched from `from`),
// or for at most limit_ms. Returns whether the mark came.
bool read_until(int master, std::string* out, size_t from, const std::string& mark, int limit_ms) {
    auto start = Clock::now();
    for (;;) {
        if (out->find(mark, from) != std::string::npos) return true;
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (spent > limit_ms) return false;
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[65536];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return false;
        out->append(buffer, static_cast<size_t>(n));
    }
}

// Reads until the program has written nothing for quiet_ms.
void read_until_quiet(int master, std::string* out, int quiet_ms) {
    for (;;) {
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, quiet_ms) <= 0) return;
        char buffer[65536];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return;
        out->append(buffer, static_cast<size_t>(n));
    }
}

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: screen_timing JORP FILE FIRST_MARK LAST_MARK\n");
        return 2;
    }
    struct winsize size = {24, 80, 0, 0};
    int master = -1;
    auto start = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        unsetenv("LINES");
        unsetenv("COLUMNS");
        setenv("TERM", "xterm", 1);
        execl(argv[1], "jorp", argv[2], static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string out;
    bool first = read_until(master, &out, 0, argv[3], 10000);
    double first_ms = ms_since(start);
    // G is typed once the first screen and its prompt are out.
    read_until_quiet(master, &out, 300);
    size_t before_g = out.size();
    auto g_start = Clock::now();
    if (write(master, "G", 1) != 1) return 1;
    bool last = read_until(master, &out, before_g, argv[4], 30000);
    double end_ms = ms_since(g_start);
    // Counting the lines of the whole file follows the screen; q is read
    // after it.
    if (write(master, "q", 1) != 1) return 1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!first || !last) {
        std::fprintf(stderr, "screen_timing: %s did not appear\n", first ? "the last line" : "the first screen");
        return 1;
    }
    std::printf("first_screen_ms %.1f  end_screen_ms %.1f\n", first_ms, end_ms);
    return 0;
}
