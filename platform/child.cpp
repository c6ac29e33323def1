// Child processes through posix_spawn. A child must not inherit what jorp
// ignores (SIGQUIT always, SIGINT while a command runs) or blocks: Ctrl-C
// and Ctrl-\ have to stop the command the user started, as in a shell.
#include "platform/child.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace {

// The spawn attributes and file actions, released on every path.
struct ChildSpawn {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    ChildSpawn() {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
    }
    ~ChildSpawn() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    ChildSpawn(const ChildSpawn&) = delete;
    ChildSpawn& operator=(const ChildSpawn&) = delete;
};

} // namespace

static void child_signals_default(posix_spawnattr_t* attr) {
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(attr, &all);
    posix_spawnattr_setsigmask(attr, &none);
    posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

pid_t child_start(const char* shell, const char* command, int in_fd, int out_fd) {
    ChildSpawn spawn;
    child_signals_default(&spawn.attr);
    if (in_fd >= 0 && in_fd != 0) posix_spawn_file_actions_adddup2(&spawn.actions, in_fd, 0);
    if (out_fd >= 0 && out_fd != 1) posix_spawn_file_actions_adddup2(&spawn.actions, out_fd, 1);
    char* argv[] = {const_cast<char*>(shell), const_cast<char*>("-c"), const_cast<char*>(command),
                    nullptr};
    pid_t pid;
    int failed = posix_spawnp(&pid, shell, &spawn.actions, &spawn.attr, argv, environ);
    if (failed == 0) return pid;
    errno = failed;
    return -1;
}

int child_wait(pid_t pid) {
    int status;
    pid_t got;
    do {
        got = waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    if (got != pid) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
