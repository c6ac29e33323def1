#pragma once
// Runs the real jorp binary with its standard output not a terminal (a file
// or a pipe), as a shell pipeline would, and collects what it wrote.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct JorpRun {
    std::string program = JORP_BINARY;    // or another program of jorp's
    std::vector<std::string> args;        // after argv[0]
    std::vector<std::string> env;         // NAME=value, added to a clean environment
    std::string stdin_path = "/dev/null"; // file opened as standard input
    std::string stdin_command;            // else: a /bin/sh command piped into jorp
    bool stdin_terminal = false;          // else: a pseudo-terminal as standard input
    std::string stdout_path;              // empty: a temporary file, read back

    JorpRun& with_program(std::string v) {
        program = std::move(v);
        return *this;
    }
    JorpRun& with_args(std::vector<std::string> v) {
        args = std::move(v);
        return *this;
    }
    JorpRun& with_env(std::vector<std::string> v) {
        env = std::move(v);
        return *this;
    }
    JorpRun& with_stdin_path(std::string v) {
        stdin_path = std::move(v);
        return *this;
    }
    JorpRun& with_stdin_command(std::string v) {
        stdin_command = std::move(v);
        return *this;
    }
    JorpRun& with_stdin_terminal(bool v) {
        stdin_terminal = v;
        return *this;
    }
    JorpRun& with_stdout_path(std::string v) {
        stdout_path = std::move(v);
        return *this;
    }
};

struct JorpResult {
    int status = -1; // exit status, or 128 + signal
    std::string out; // standard output (when stdout_path was empty)
    std::string err; // standard error
};

JorpResult run_jorp(const JorpRun& run);

// A fresh directory for one test's files, removed by the destructor.
class TempDir {
  public:
    // A new directory under parent.
    explicit TempDir(const std::string& parent = "/tmp");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes the bytes to a file in the directory and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const;

  private:
    std::string path_;
};

std::string read_file(const std::string& path);

// The key file that the real jorpkey makes of source, as dir/name (its
// source beside it as name.txt); a failed compile fails the test.
std::string compile_key_file(const TempDir& dir, const std::string& name,
                             const std::string& source);

// Lines "word first" to "word last", each ended by a newline.
std::string word_lines(const std::string& word, int first, int last);

// Starts /bin/sh -c command with its output on a pipe; returns the read end
// (-1 on failure) and the shell's process in *feeder.
int start_shell_feeder(const std::string& command, pid_t* feeder);
