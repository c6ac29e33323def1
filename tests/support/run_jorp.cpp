// Runs jorp as a child with its output redirected, the way `jorp a b > out`
// or `cmd | jorp > out` runs from a shell.
#include "support/run_jorp.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

std::vector<char*> to_argv(std::vector<std::string>& strings) {
    std::vector<char*> argv;
    // The pointers point into strings, which must stay alive and unchanged until execve.
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    return argv;
}

int open_stdin(const JorpRun& run, int* pty_master, pid_t* feeder) {
    // A terminal comes first, then a command, then the file. The master is kept only to be closed
    // after the run, so the slave stays a live terminal while jorp runs.
    if (run.stdin_terminal) {
        int master = -1, slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
        *pty_master = master;
        return slave;
    }
    if (!run.stdin_command.empty()) return start_shell_feeder(run.stdin_command, feeder);
    return open(run.stdin_path.c_str(), O_RDONLY);
}

int exit_code(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

// The feeder runs in a session of its own with nothing on its standard input
// or error, so that it can neither read the test's terminal nor mix into what
// the test collects.
int start_shell_feeder(const std::string& command, pid_t* feeder) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    *feeder = fork();
    if (*feeder == 0) {
        setsid();
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        // The write end of the pipe becomes the shell's output. The parent closes its own copy
        // below, so the reader sees end of file once the shell and its children exit.
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    return fds[0];
}

std::string word_lines(const std::string& word, int first, int last) {
    std::string text;
    // For example, ("w", 1, 3) gives "w 1\nw 2\nw 3\n". When first is greater than last the result
    // is empty.
    for (int i = first; i <= last; i++)
        text += word + " " + std::to_string(i) + "\n";
    return text;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TempDir::TempDir(const std::string& parent) {
    std::string templ = parent + "/jorp-test-XXXXXX";
    // mkdtemp fills in the XXXXXX in place. On failure path_ stays empty.
    const char* made = mkdtemp(templ.data());
    if (made != nullptr) path_ = made;
}

TempDir::~TempDir() {
    // Permissions are restored first so that directories a test made unreadable or unwritable can
    // still be removed.
    std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    if (system(command.c_str()) != 0) return;
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    std::string path = path_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

JorpResult run_jorp(const JorpRun& run) {
    TempDir scratch;
    std::string out_path = run.stdout_path.empty() ? scratch.path() + "/out" : run.stdout_path;
    std::string err_path = scratch.path() + "/err";
    int pty_master = -1;
    pid_t feeder = -1;
    int in = open_stdin(run, &pty_master, &feeder);
    std::vector<std::string> argv_strings = {run.program};
    argv_strings.insert(argv_strings.end(), run.args.begin(), run.args.end());
    std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin", "HOME=" + scratch.path(),
                                            "LANG=C.UTF-8"};
    // Run entries are appended after the defaults without removing a default of the same name.
    env_strings.insert(env_strings.end(), run.env.begin(), run.env.end());
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child opens the output files itself and exits with 126 if any of the three
        // descriptors is missing, which the result reports as the status.
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv = to_argv(argv_strings);
        std::vector<char*> envp = to_argv(env_strings);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (in >= 0) close(in);
    int status = 0;
    // jorp is waited for first, then the feeder, so neither is left unreaped.
    waitpid(pid, &status, 0);
    if (feeder > 0) waitpid(feeder, nullptr, 0);
    if (pty_master >= 0) close(pty_master);
    JorpResult result;
    result.status = exit_code(status);
    if (run.stdout_path.empty()) result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

std::string compile_key_file(const TempDir& dir, const std::string& name,
                             const std::string& source) {
    std::string path = dir.path() + "/" + name;
    // The source is written beside the output as name.txt and compiled with -o path. A failed
    // compile is recorded by EXPECT_EQ, but path is still returned.
    JorpResult r = run_jorp(JorpRun()
                                .with_program(JORPKEY_BINARY)
                                .with_args({"-o", path, dir.write(name + ".txt", source)}));
    EXPECT_EQ(r.status, 0) << r.err;
    return path;
}
