#pragma once
// Runs a program (the real jorp binary by default) in a pseudo-terminal, as
// a person runs it from a shell, and reads back what they would see: the
// screen through libvterm (text, colours, attributes, cursor, bells, reverse
// video), the exit status and the terminal's settings. Waits are for an
// event (text on the screen, jorp waiting for a key, the exit), never a
// fixed time.

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/vterm_screen.h"

// How long a wait for a screen state, an exit or an idle program may take
// before the test fails: generous, since a sanitizer build on a loaded
// machine can take seconds for one step. A test that passes never waits
// this long; it stops waiting once the state it asserts is there.
constexpr int PTY_WAIT_MS = 20000;

struct PtyRun {
    std::vector<std::string> args; // after argv[0]
    // NAME=value, added to a clean environment (in place of its own NAME);
    // NAME alone removes it.
    std::vector<std::string> env;
    int rows = 24;
    int cols = 80;
    // When false, the terminal reports its size as 0 x 0 (unknown), though
    // the screen read back is still rows x cols.
    bool reports_size = true;
    // LANG of the program; the terminal decodes UTF-8 when it names UTF-8.
    std::string lang = "C.UTF-8";
    // When set, standard input is a pipe from `/bin/sh -c stdin_command`
    // ("cmd | jorp"); otherwise it is the terminal.
    std::string stdin_command;
    std::string program = JORP_BINARY;
    std::string cwd; // empty: the test's own
    // Keep every byte the program writes to the terminal (output()).
    bool keep_output = false;
};

// A run of jorp in folder cwd, on a terminal of rows rows.
PtyRun pty_run_in(const std::string& cwd, int rows, std::vector<std::string> args,
                  std::vector<std::string> env = {});

// Adds an AddressSanitizer option (name=value) to those the run passes on:
// none under a tracer, where LeakSanitizer cannot work, or no quarantine
// where a test measures memory.
void add_asan_option(PtyRun* run, const std::string& option);

class PtyScreen {
  public:
    explicit PtyScreen(const PtyRun& run);
    ~PtyScreen();
    PtyScreen(const PtyScreen&) = delete;
    PtyScreen& operator=(const PtyScreen&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // The program's $HOME, a private directory.
    const std::string& home() const { return home_; }

    void send(const std::string& bytes);
    void signal(int sig);
    // The terminal takes a new size, as when its window is resized: the
    // program gets SIGWINCH.
    void resize(int rows, int cols);
    // Closes the terminal's other side, as a terminal window that goes away.
    void hang_up();

    // Feeds what the program wrote to the screen, waiting at most
    // timeout_ms for the first byte; true when anything arrived.
    bool pump(int timeout_ms);
    bool wait_for_text(const std::string& text, int timeout_ms = PTY_WAIT_MS);
    // Until condition holds, reading the program's output meanwhile (a bell,
    // a flash, a cell's colour).
    bool wait_for(const std::function<bool()>& condition, int timeout_ms = PTY_WAIT_MS);
    // Until everything is drawn and the program waits for a key: nothing
    // left to read, nothing typed left unread, and the process asleep in a
    // read or an unbounded poll of descriptor 0 (the terminal).
    // who: another process of the run (see find_process) in place of the
    // program itself.
    bool wait_idle(int timeout_ms = PTY_WAIT_MS, pid_t who = 0);
    // Until the program sleeps waiting to read a pipe (a child's output),
    // having taken everything the pipe held.
    bool waits_reading_pipe(int timeout_ms = PTY_WAIT_MS);
    // Until the terminal is (or is not) in canonical, cooked mode.
    bool wait_canonical(bool want, int timeout_ms = PTY_WAIT_MS);
    // A process started under the program (a shell's child) whose command
    // name is comm, waited for up to timeout_ms; 0 when none.
    pid_t find_process(const std::string& comm, int timeout_ms = PTY_WAIT_MS);
    // The exit status (128 + signal when killed), -1 on timeout.
    int wait_exit(int timeout_ms = PTY_WAIT_MS);
    bool exited() const { return status_ >= 0; }

    std::string row(int r) const { return term_.row(r); } // trailing blanks removed
    Cell cell(int r, int c) const { return term_.cell(r, c); }
    bool contains(const std::string& text) const;
    int cursor_row() const { return term_.cursor_row(); }
    int cursor_col() const { return term_.cursor_col(); }
    int bells() const { return term_.bells(); }
    int flashes() const { return term_.flashes(); }
    bool reverse_video() const { return term_.reverse_video(); }

    // `stty -a` of the terminal now, and as it was before the program
    // started.
    std::string stty() const;
    const std::string& stty_at_start() const { return stty_at_start_; }
    // Whether the terminal is in canonical (cooked) mode now.
    bool canonical() const;

    // Every byte written to the terminal so far, when the run keeps them.
    const std::string& output() const { return output_; }

    // Every row, one per line, for failure messages.
    std::string dump() const;

  private:
    bool blocked_reading_terminal(pid_t who) const;
    pid_t descendant(pid_t parent, const std::string& comm) const;
    int unread_input() const;
    void reap(bool block);

    int rows_ = 0, cols_ = 0;
    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1, feeder_ = -1;
    int status_ = -1;
    std::string home_;
    std::string stty_at_start_;
    bool keep_output_ = false;
    std::string output_;
    VtermScreen term_;
};

// Whether the program left the terminal as it found it: its settings as
// before the start and, when it drew a screen, the cursor at the start of
// a cleared bottom row, where a shell goes on.
testing::AssertionResult terminal_given_back(const PtyScreen& screen, bool drew_screen = true);

// What a process has read so far (rchar of /proc/PID/io), in bytes, and
// its resident memory (VmRSS of /proc/PID/status), in KiB; -1 when gone.
long long process_read_bytes(pid_t pid);
long long process_resident_kib(pid_t pid);

// An expected screen as a text grid: rows of text (trailing blanks do not
// count, missing rows are blank), optionally one attribute letter per cell
// (' ' is the plain default), with a legend naming what each letter stands
// for, and optionally the cursor.
struct ScreenGrid {
    std::vector<std::string> rows;
    std::vector<std::string> attrs;
    std::vector<std::pair<char, CellAttrs>> legend;
    int cursor_row = -1;
    int cursor_col = -1;
};

// Polls the screen until it shows want or timeout_ms pass; the failure
// prints the screen seen, in the grid's form.
testing::AssertionResult screen_is(PtyScreen& screen, const ScreenGrid& want,
                                   int timeout_ms = PTY_WAIT_MS);
