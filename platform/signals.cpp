// Signal dispositions over sigaction, and stopping the process from inside
// a handler (Ctrl-Z): the handler gives the terminal back first, then lets
// the default action stop the process, then is put back.
#include "platform/signals.h"

#include <unistd.h>

#include <csignal>

static int psig_set(int sig, SigHandler handler) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(sig, &action, nullptr) == 0 ? 0 : 1;
}

int psig_catch(int sig, SigHandler handler) {
    return psig_set(sig, handler);
}
int psig_ignore(int sig) {
    return psig_set(sig, SIG_IGN);
}
int psig_default(int sig) {
    return psig_set(sig, SIG_DFL);
}

void psig_pass_to_group(int sig) {
    psig_set(sig, SIG_IGN);
    kill(0, sig);
}

int psig_is_ignored(int sig) {
    struct sigaction action = {};
    if (sigaction(sig, nullptr, &action) != 0) return 0;
    return action.sa_handler == SIG_IGN;
}

void psig_stop_self(int sig) {
    struct sigaction mine = {};
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, &mine);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigset_t before;
    // The signal is blocked while its handler runs: unblocking it lets the
    // raised one take its default action (the stop) at once.
    raise(sig);
    sigprocmask(SIG_UNBLOCK, &only, &before);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(sig, &mine, nullptr);
}

void psig_die(int sig) {
    psig_default(sig);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    raise(sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + sig);
}
