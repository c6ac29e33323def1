// The pseudo-terminal harness: the program runs on the slave side as its
// controlling terminal (so /dev/tty is the pty, with or without a terminal
// around the test run); its output goes through libvterm, a terminal
// emulator in memory, whose cells the tests read.
#include "support/pty_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/run_jorp.h"

namespace {

using Clock = std::chrono::steady_clock;

long elapsed_ms(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// `stty -a` with the terminal as its standard input.
std::string run_stty(int slave) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(slave, 0);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        execlp("stty", "stty", "-a", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[1024];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return out;
}

} // namespace

static bool names_utf8(const std::string& lang) {
    return lang.find("UTF-8") != std::string::npos || lang.find("utf8") != std::string::npos ||
           lang.find("utf-8") != std::string::npos || lang.find("UTF8") != std::string::npos;
}

PtyScreen::PtyScreen(const PtyRun& run)
    : rows_(run.rows), cols_(run.cols), keep_output_(run.keep_output),
      term_(run.rows, run.cols, names_utf8(run.lang)) {
    // mkdtemp replaces the XXXXXX in place, so home_template becomes the new directory's name; if
    // it fails, home_ stays empty, the program gets an empty HOME and the destructor has nothing
    // to remove.
    char home_template[] = "/tmp/jorp-home-XXXXXX";
    if (mkdtemp(home_template)) home_ = home_template;
    // Bytes the emulator sends back as the terminal's answer go to the master, so the program
    // reads them on its side as if typed. After hang_up sets master_ to -1 they are dropped.
    term_.set_answer([this](const char* bytes, size_t len) {
        if (master_ >= 0 && write(master_, bytes, len) < 0) return;
    });

    struct winsize size = {};
    // With reports_size false, TIOCGWINSZ on the terminal reports 0 rows and 0 columns, while
    // term_ still emulates rows_ x cols_.
    size.ws_row = static_cast<unsigned short>(run.reports_size ? rows_ : 0);
    size.ws_col = static_cast<unsigned short>(run.reports_size ? cols_ : 0);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    // Close-on-exec keeps these descriptors out of the stty child and the program. The program's
    // copy of the slave comes from the dup in the child, which clears the flag.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // A non-blocking master lets pump's read loop end with EAGAIN once drained, and lets send see
    // EAGAIN when the terminal's input buffer is full.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Taken before the fork, so terminal_given_back compares against settings the program has not
    // touched yet.
    stty_at_start_ = run_stty(slave_);

    int piped_input =
        run.stdin_command.empty() ? -1 : start_shell_feeder(run.stdin_command, &feeder_);
    std::vector<std::string> argv_strings = {run.program};
    argv_strings.insert(argv_strings.end(), run.args.begin(), run.args.end());
    std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin", "HOME=" + home_,
                                            "LANG=" + run.lang, "TERM=xterm", "PAGER=cat"};
    // A sanitizer build reports the same way in the program as in the test.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = getenv(name))
            env_strings.push_back(std::string(name) + "=" + value);
    }
    // A run entry replaces any default or inherited entry of the same name. For example,
    // "TERM=vt100" removes "TERM=xterm" and adds itself, while "PAGER" (no '=') takes the whole
    // entry as the name, removes "PAGER=cat" and adds nothing.
    for (const std::string& entry : run.env) {
        std::string name = entry.substr(0, entry.find('='));
        std::erase_if(env_strings, [&](const std::string& e) { return e.starts_with(name + "="); });
        if (entry.find('=') != std::string::npos) env_strings.push_back(entry);
    }
    std::vector<char*> argv = c_strings(argv_strings);
    std::vector<char*> envp = c_strings(env_strings);

    pid_ = fork();
    if (pid_ == 0) {
        int slave = dup(slave_);
        // login_tty starts a new session, makes the pty its controlling terminal and puts it on
        // descriptors 0, 1 and 2. The program is therefore leader of its own process group, whose
        // id is its pid.
        if (login_tty(slave) != 0) _exit(126);
        // Only standard input is replaced by the feeder's pipe. Standard output and error stay on
        // the terminal.
        if (piped_input >= 0) dup2(piped_input, 0);
        // Drops every other inherited descriptor, including the original pipe end just copied to
        // 0, so the program holds only the three standard ones.
        for (int fd = 3; fd < 256; fd++)
            close(fd);
        if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0) _exit(126);
        ::signal(SIGPIPE, SIG_DFL);
        // execve does no PATH search, so run.program must be a path to the binary.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent drops its read end so that only the program holds it.
    if (piped_input >= 0) close(piped_input);
}

PtyScreen::~PtyScreen() {
    // Only a program not yet reaped is killed, so a pid already waited for, and possibly reused,
    // is never signalled.
    if (pid_ > 0 && status_ < 0) {
        kill(-pid_, SIGKILL); // the program's process group: a shell's children too
        kill(pid_, SIGKILL);
        reap(true);
    }
    // The feeder called setsid, so -feeder_ is its whole group, including any commands its shell
    // started.
    if (feeder_ > 0) {
        kill(-feeder_, SIGKILL);
        waitpid(feeder_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (!home_.empty()) {
        std::string command = "rm -rf '" + home_ + "'";
        if (system(command.c_str()) != 0) return;
    }
}

void PtyScreen::send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // A short write is continued from done. A write returning 0, or failing with EINTR, is
        // simply tried again.
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pump(10); // the program is not reading; let its output drain
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

void PtyScreen::signal(int sig) {
    // Only while the program is not yet reaped, so a reused pid is never hit.
    if (pid_ > 0 && status_ < 0) kill(pid_, sig);
}

void PtyScreen::resize(int rows, int cols) {
    // What was written at the old size is taken in at that size first.
    while (pump(0)) {
    }
    rows_ = rows;
    cols_ = cols;
    // The emulator takes the new size before the kernel is told, so anything the program draws in
    // response to SIGWINCH lands on a grid of the new size.
    term_.resize(rows_, cols_);
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(cols_);
    // The kernel sends SIGWINCH to the terminal's foreground group.
    ioctl(master_, TIOCSWINSZ, &size);
}

// The number after key in a /proc file of "key value" lines.
static long long proc_field(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string word;
    // Scans word by word for key and returns the number right after it. A file that cannot be
    // opened (the process is gone) or a key that is absent gives -1.
    while (in >> word) {
        if (word != key) continue;
        long long value = -1;
        in >> value;
        return value;
    }
    return -1;
}

long long process_read_bytes(pid_t pid) {
    return proc_field("/proc/" + std::to_string(pid) + "/io", "rchar:");
}

void add_asan_option(PtyRun* run, const std::string& option) {
    const char* passed = getenv("ASAN_OPTIONS");
    // The inherited options come first, joined by ':'. For example, ASAN_OPTIONS "a=1" and option
    // "b=2" give "ASAN_OPTIONS=a=1:b=2". Because run->env entries replace names, this one takes
    // the place of the copy the constructor inherits.
    run->env.push_back("ASAN_OPTIONS=" + (passed ? std::string(passed) + ":" : "") + option);
}

long long process_resident_kib(pid_t pid) {
    return proc_field("/proc/" + std::to_string(pid) + "/status", "VmRSS:");
}

void PtyScreen::hang_up() {
    if (master_ >= 0) close(master_);
    // With master_ at -1, poll ignores the descriptor, so pump returns false after its timeout,
    // send's write fails and returns, and the answer callback drops its bytes.
    master_ = -1;
}

void PtyScreen::reap(bool block) {
    if (pid_ <= 0 || status_ >= 0) return;
    int status = 0;
    // Under WNOHANG a running program returns 0, so status_ stays -1. status_ is set once, so
    // later calls return at the first check.
    if (waitpid(pid_, &status, block ? 0 : WNOHANG) != pid_) return;
    if (WIFEXITED(status)) status_ = WEXITSTATUS(status);
    // The shell convention: killed by signal 9 gives 137.
    if (WIFSIGNALED(status)) status_ = 128 + WTERMSIG(status);
}

bool PtyScreen::pump(int timeout_ms) {
    struct pollfd p = {master_, POLLIN, 0};
    // Waits up to timeout_ms only for the first byte. The loop below then reads without waiting
    // until the non-blocking read stops with EAGAIN, or with an error once the slave side is gone.
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    bool any = false;
    char buf[4096];
    ssize_t n;
    while ((n = read(master_, buf, sizeof buf)) > 0) {
        term_.write(buf, static_cast<size_t>(n));
        // Kept only on request, since output_ otherwise grows with every byte drawn.
        if (keep_output_) output_.append(buf, static_cast<size_t>(n));
        any = true;
    }
    return any;
}

bool PtyScreen::wait_for_text(const std::string& text, int timeout_ms) {
    return wait_for([&] { return contains(text); }, timeout_ms);
}

bool PtyScreen::wait_for(const std::function<bool()>& condition, int timeout_ms) {
    auto start = Clock::now();
    for (;;) {
        // The condition is tested before any pump, so an already-true state returns at once. The
        // timeout is checked only after a failed test, so the last test comes after the deadline.
        if (condition()) return true;
        if (elapsed_ms(start) > timeout_ms) return false;
        pump(10);
    }
}

int PtyScreen::unread_input() const {
    int n = 0;
    // FIONREAD on the slave counts bytes sent with send that the program has not read yet. A
    // failing ioctl counts as nothing unread.
    if (ioctl(slave_, FIONREAD, &n) != 0) return 0;
    return n;
}

// The descriptor of the one pollfd at address in process who, or -1. jorp
// waits for file data with poll too, so the call alone does not tell a
// program waiting for a key from one waiting for its input.
static int polled_descriptor(pid_t who, unsigned long long address) {
    std::string mem = "/proc/" + std::to_string(who) + "/mem";
    int fd = open(mem.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct pollfd polled = {-1, 0, 0};
    // The address is the pollfd array pointer that the sleeping process passed to poll. Reading
    // that process's memory gives the descriptor actually polled.
    ssize_t n = pread(fd, &polled, sizeof polled, static_cast<off_t>(address));
    close(fd);
    return n == static_cast<ssize_t>(sizeof polled) ? polled.fd : -1;
}

// The descriptor that process who sleeps reading (a read, or an unbounded
// poll of one descriptor), or -1. From /proc/PID/syscall: "number arg0
// arg1 ..." while asleep in a call.
static int read_waited_on(pid_t who) {
    std::string stat = slurp("/proc/" + std::to_string(who) + "/stat");
    // The command name in stat is in parentheses and may itself contain ')', so the last one is
    // found. The state letter follows it after one space; only 'S', an interruptible sleep,
    // counts.
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'S') {
        return -1;
    }
    std::istringstream call(slurp("/proc/" + std::to_string(who) + "/syscall"));
    long number = -1;
    std::string a0, a1, a2;
    if (!(call >> number >> a0 >> a1 >> a2)) return -1;
    // /proc/PID/syscall prints the arguments in hexadecimal with a 0x prefix, which strtoull with
    // base 16 accepts.
    unsigned long long arg0 = std::strtoull(a0.c_str(), nullptr, 16);
    unsigned long long arg1 = std::strtoull(a1.c_str(), nullptr, 16);
    unsigned long long arg2 = std::strtoull(a2.c_str(), nullptr, 16);
    if (number == SYS_read) return static_cast<int>(arg0);
    bool waits_for_ever = false;
#ifdef SYS_poll
    // For poll, arg1 is the count of descriptors and arg2 the timeout, where -1 means no limit.
    // SYS_poll is not defined on every architecture.
    if (number == SYS_poll) waits_for_ever = arg1 == 1 && static_cast<int>(arg2) == -1;
#endif
    // ppoll's third argument is a pointer to the timeout, and a null pointer means no limit.
    if (number == SYS_ppoll) waits_for_ever = arg1 == 1 && arg2 == 0;
    return waits_for_ever ? polled_descriptor(who, arg0) : -1;
}

bool PtyScreen::blocked_reading_terminal(pid_t who) const {
    return read_waited_on(who) == 0;
}

bool PtyScreen::waits_reading_pipe(int timeout_ms) {
    return wait_for(
        [&] {
            int fd = read_waited_on(pid_);
            if (fd < 0) return false;
            char target[64] = {0};
            std::string link = "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd);
            // readlink does not add a terminating NUL, hence the zeroed buffer and one byte kept
            // free. A pipe's link reads "pipe:[inode]".
            return readlink(link.c_str(), target, sizeof target - 1) > 0 &&
                   std::string(target).starts_with("pipe:");
        },
        timeout_ms);
}

bool PtyScreen::wait_idle(int timeout_ms, pid_t who) {
    auto start = Clock::now();
    for (;;) {
        // Draining before reap means output written just before an exit is taken in even when this
        // returns false.
        while (pump(0)) {
        }
        reap(false);
        // A program that has exited will never wait for a key, so waiting longer cannot succeed.
        if (status_ >= 0) return false;
        // The output was all written before the program went to sleep, so
        // one more drain after seeing it asleep takes everything.
        if (unread_input() == 0 && blocked_reading_terminal(who ? who : pid_)) {
            while (pump(0)) {
            }
            return true;
        }
        if (elapsed_ms(start) > timeout_ms) return false;
        pump(10);
    }
}

bool PtyScreen::wait_canonical(bool want, int timeout_ms) {
    return wait_for([&] { return canonical() == want; }, timeout_ms);
}

pid_t PtyScreen::descendant(pid_t parent, const std::string& comm) const {
    std::string p = std::to_string(parent);
    // The children file of the main thread lists the processes that thread started. The search is
    // depth first and returns the first match in that order.
    std::istringstream children(slurp("/proc/" + p + "/task/" + p + "/children"));
    pid_t child;
    while (children >> child) {
        std::string name = slurp("/proc/" + std::to_string(child) + "/comm");
        // comm ends with a newline. The kernel shortens it to 15 characters, so a longer comm
        // never matches.
        if (name == comm + "\n") return child;
        pid_t found = descendant(child, comm);
        if (found) return found;
    }
    return 0;
}

pid_t PtyScreen::find_process(const std::string& comm, int timeout_ms) {
    auto start = Clock::now();
    for (;;) {
        pid_t found = descendant(pid_, comm);
        if (found) return found;
        if (elapsed_ms(start) > timeout_ms) return 0;
        // Pumping while waiting keeps the program from stalling on a full terminal.
        pump(10);
    }
}

int PtyScreen::wait_exit(int timeout_ms) {
    auto start = Clock::now();
    for (;;) {
        reap(false);
        if (status_ >= 0) {
            // The program may have written output just before it exited, so everything left is
            // read before the status is returned.
            while (pump(0)) {
            }
            return status_;
        }
        if (elapsed_ms(start) > timeout_ms) return -1;
        pump(10);
    }
}

bool PtyScreen::contains(const std::string& text) const {
    for (int r = 0; r < rows_; r++) {
        // Each row is searched on its own, so text wrapped across two rows is not found.
        if (row(r).find(text) != std::string::npos) return true;
    }
    return false;
}

std::string PtyScreen::stty() const {
    return run_stty(slave_);
}

testing::AssertionResult terminal_given_back(const PtyScreen& screen, bool drew_screen) {
    // The two `stty -a` texts are compared whole, so any changed setting fails.
    if (screen.stty() != screen.stty_at_start())
        return testing::AssertionFailure() << "terminal settings now:\n"
                                           << screen.stty() << "before:\n"
                                           << screen.stty_at_start();
    int bottom = screen.rows() - 1;
    // A drawn screen must be handed back with the cursor at column 0 of the last row and that row
    // blank.
    if (drew_screen &&
        (screen.cursor_row() != bottom || screen.cursor_col() != 0 || !screen.row(bottom).empty()))
        return testing::AssertionFailure() << "cursor left at " << screen.cursor_row() << ", "
                                           << screen.cursor_col() << " with the screen:\n"
                                           << screen.dump();
    return testing::AssertionSuccess();
}

bool PtyScreen::canonical() const {
    struct termios t;
    // A failing tcgetattr counts as not canonical.
    return tcgetattr(slave_, &t) == 0 && (t.c_lflag & ICANON) != 0;
}

std::string PtyScreen::dump() const {
    std::string out;
    for (int r = 0; r < rows_; r++)
        out += "  \"" + row(r) + "\",\n";
    return out;
}

std::string describe(const CellAttrs& a) {
    auto color = [](int c) {
        if (c == PTY_DEFAULT) return std::string("default");
        // Values below PTY_RGB print as a number. Others print their low three bytes as red, green
        // and blue: low bytes 0x12 0x34 0x56 give rgb(18,52,86).
        if (c < PTY_RGB) return std::to_string(c);
        return "rgb(" + std::to_string(c >> 16 & 0xff) + "," + std::to_string(c >> 8 & 0xff) + "," +
               std::to_string(c & 0xff) + ")";
    };
    std::string out = "fg=" + color(a.fg) + " bg=" + color(a.bg);
    if (a.bold) out += " bold";
    if (a.underline) out += " underline";
    if (a.reverse) out += " reverse";
    if (a.blink) out += " blink";
    if (a.italic) out += " italic";
    if (a.strike) out += " strike";
    return out;
}

namespace {

CellAttrs legend_attrs(const ScreenGrid& want, char letter, bool* known) {
    *known = true;
    // A blank always means the plain default, before the legend is searched. A letter absent from
    // the legend sets *known to false, which makes the grid mismatch.
    if (letter == ' ') return CellAttrs{};
    for (const auto& [l, attrs] : want.legend) {
        if (l == letter) return attrs;
    }
    *known = false;
    return CellAttrs{};
}

char want_letter(const ScreenGrid& want, int r, int c) {
    // Rows and columns past what attrs gives count as blank, so they must be plain.
    if (r >= static_cast<int>(want.attrs.size())) return ' ';
    const std::string& row = want.attrs[static_cast<size_t>(r)];
    return c < static_cast<int>(row.size()) ? row[static_cast<size_t>(c)] : ' ';
}

bool grid_matches(const PtyScreen& screen, const ScreenGrid& want) {
    for (int r = 0; r < screen.rows(); r++) {
        std::string expected =
            r < static_cast<int>(want.rows.size()) ? want.rows[static_cast<size_t>(r)] : "";
        size_t end = expected.find_last_not_of(' ');
        // Trailing blanks of the expected row are cut to match row(), which drops them. Screen
        // rows past want.rows must then be empty.
        expected = end == std::string::npos ? "" : expected.substr(0, end + 1);
        if (screen.row(r) != expected) return false;
    }
    // Attributes are checked only when attrs is given, and then for every cell of the screen.
    for (int r = 0; !want.attrs.empty() && r < screen.rows(); r++) {
        for (int c = 0; c < screen.cols(); c++) {
            bool known = false;
            CellAttrs expected = legend_attrs(want, want_letter(want, r, c), &known);
            if (!known || !(screen.cell(r, c).attrs == expected)) return false;
        }
    }
    // A cursor coordinate of -1 is not checked.
    if (want.cursor_row >= 0 && screen.cursor_row() != want.cursor_row) return false;
    if (want.cursor_col >= 0 && screen.cursor_col() != want.cursor_col) return false;
    return true;
}

// The screen in the grid's own form, attribute letters taken from the
// expected legend where they fit and made up where they do not.
std::string grid_dump(const PtyScreen& screen, const ScreenGrid& want) {
    std::string out = "screen seen:\n  rows = {\n" + screen.dump() + "  }\n";
    std::vector<std::pair<char, CellAttrs>> legend = want.legend;
    char next = 'A';
    out += "  attrs = {\n";
    for (int r = 0; r < screen.rows(); r++) {
        std::string letters;
        for (int c = 0; c < screen.cols(); c++) {
            CellAttrs a = screen.cell(r, c).attrs;
            // A plain cell is a blank. Otherwise the first legend letter with equal attributes is
            // used, or else a new letter is taken from 'A' upward and added to the legend for
            // later cells.
            char letter = a == CellAttrs{} ? ' ' : 0;
            for (const auto& [l, attrs] : legend) {
                if (letter == 0 && attrs == a) letter = l;
            }
            if (letter == 0) {
                letter = next++;
                legend.emplace_back(letter, a);
            }
            letters += letter;
        }
        size_t end = letters.find_last_not_of(' ');
        out += "    \"" + (end == std::string::npos ? "" : letters.substr(0, end + 1)) + "\",\n";
    }
    out += "  }\n  legend:\n";
    for (const auto& [l, attrs] : legend)
        out += std::string("    ") + l + " = " + describe(attrs) + "\n";
    out += "  cursor = " + std::to_string(screen.cursor_row()) + ", " +
           std::to_string(screen.cursor_col()) + "\n";
    return out;
}

} // namespace

testing::AssertionResult screen_is(PtyScreen& screen, const ScreenGrid& want, int timeout_ms) {
    auto start = Clock::now();
    for (;;) {
        if (grid_matches(screen, want)) return testing::AssertionSuccess();
        if (elapsed_ms(start) > timeout_ms) {
            return testing::AssertionFailure()
                   << "after " << timeout_ms << " ms, " << grid_dump(screen, want);
        }
        // Each failed match pumps up to 10 ms of output before trying again.
        screen.pump(10);
    }
}

PtyRun pty_run_in(const std::string& cwd, int rows, std::vector<std::string> args,
                  std::vector<std::string> env) {
    // Every field not set here keeps its PtyRun default.
    PtyRun run;
    run.cwd = cwd;
    run.rows = rows;
    run.args = std::move(args);
    run.env = std::move(env);
    return run;
}
