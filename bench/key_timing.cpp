// How soon jorp shows a screen on a terminal: runs a command in an 80x24
// pseudo-terminal, times from the start until FIRST_MARK (text of the first
// screen) has been written, then, for each KEYS MARK pair, from typing the
// keys until MARK has been written after them. Ends with q and reports the
// peak memory of the command (its largest process).
//   key_timing FIRST_MARK [KEYS MARK]... -- COMMAND [ARG]...
//   -> "start_ms A", one "step_ms B" per pair, "max_rss_kib C"
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
    std::string keys;
    std::string mark;
};

// Reads the program's output until it holds mark (searched from `from`),
// or for at most limit_ms. Returns whether the mark came.
bool read_until(int master, std::string* out, size_t from, const std::string& mark, int limit_ms) {
    auto start = Clock::now();
    for (;;) {
        if (out->find(mark, from) != std::string::npos) return true;
        auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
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

int usage() {
    std::fprintf(stderr, "usage: key_timing FIRST_MARK [KEYS MARK]... -- COMMAND [ARG]...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int dashes = 1;
    while (dashes < argc && std::strcmp(argv[dashes], "--") != 0)
        dashes++;
    if (dashes < 2 || dashes % 2 != 0 || dashes + 1 >= argc) return usage();
    std::vector<Step> steps;
    for (int i = 2; i < dashes; i += 2)
        steps.push_back({argv[i], argv[i + 1]});

    struct winsize size = {24, 80, 0, 0};
    int master = -1;
    auto start = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        unsetenv("LINES");
        unsetenv("COLUMNS");
        setenv("TERM", "xterm", 1);
        execv(argv[dashes + 1], argv + dashes + 1);
        _exit(127);
    }
    std::string out;
    bool seen = read_until(master, &out, 0, argv[1], 10000);
    if (seen) std::printf("start_ms %.2f\n", ms_since(start));
    // The first key is typed once the first screen and its prompt are out.
    read_until_quiet(master, &out, 300);
    for (const Step& step : steps) {
        if (!seen) break;
        size_t before = out.size();
        auto typed = Clock::now();
        if (write(master, step.keys.data(), step.keys.size()) !=
            static_cast<ssize_t>(step.keys.size()))
            return 1;
        seen = read_until(master, &out, before, step.mark, 60000);
        if (seen) std::printf("step_ms %.3f\n", ms_since(typed));
    }
    if (write(master, "q", 1) != 1) return 1;
    int status = 0;
    struct rusage usage = {};
    wait4(pid, &status, 0, &usage);
    if (!seen) {
        std::fprintf(stderr, "key_timing: a mark did not appear\n");
        return 1;
    }
    std::printf("max_rss_kib %ld\n", usage.ru_maxrss);
    return 0;
}
