// The keyboard and the signals. Keys come from /dev/tty (descriptor 0 after
// kbd_open) through read_with_interrupt and the key decoder of platform/;
// the handlers here are the only asynchronous code of jorp. They touch
// pending_events, the terminal modes, the bell byte and the jump out of a
// read in progress, nothing else.
#include "terminal/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "base/os_services.h"
#include "base/process.h"
#include "base/types.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/repaint.h"

// Bytes of an escape sequence count as one key only when they arrive within
// this time of each other (a slow remote link included).
constexpr int KBD_SEQUENCE_MS = 50;

int keyboard_fd = -1;
int std_input_fd = 0;
int erase_key = 8;
int erase_key2 = 8;
int kill_line_key = 21;

static volatile sig_atomic_t kbd_raw_on = 0;
// Set only around the read of keys: a continue signal breaks off that read
// (so the screen is painted at once) but never a read of file data.
static volatile sig_atomic_t kbd_waiting_key = 0;
static volatile sig_atomic_t kbd_stopping = 0;
// A shell command, the editor or a pipe command has the terminal.
static volatile sig_atomic_t kbd_command_runs = 0;
// Wiring, set once by start-up; kbd_init leaves it.
static KbdHook kbd_resized = nullptr;
static volatile sig_atomic_t kbd_ending_signal = 0;
static long kbd_hangup_checked = 0;
static int kbd_special = 0;
static int kbd_scan_next = -1;
static long kbd_partial_since = -1;
// Newest last: the key read next is at the back.
static std::vector<int> kbd_pushed_back;
// The key that dismissed a message, -1 when none.
static int kbd_typed_again = -1;

void kbd_set_resize_hook(KbdHook hook) {
    kbd_resized = hook;
}

void kbd_init() {
    pending_events = 0;
    interrupt_count = 0;
    keyboard_fd = -1;
    std_input_fd = 0;
    erase_key = erase_key2 = 8;
    kill_line_key = 21;
    kbd_raw_on = 0;
    kbd_waiting_key = 0;
    kbd_stopping = 0;
    kbd_command_runs = 0;
    kbd_ending_signal = 0;
    kbd_hangup_checked = 0;
    kbd_special = 0;
    kbd_scan_next = -1;
    kbd_partial_since = -1;
    kbd_pushed_back.clear();
    kbd_typed_again = -1;
    kdec_init();
    term_init();
}

// The terminal as descriptor 0: /dev/tty, else the terminal that standard
// output or the error stream is (no controlling terminal), else standard
// input itself.
static void kbd_open_terminal() {
    const char* names[] = {"/dev/tty", ttyname(1), ttyname(2)};
    for (const char* name : names) {
        if (name == nullptr) continue;
        int fd = open(name, O_RDONLY);
        if (fd == 0) return;
        if (fd > 0) close(fd);
    }
    dup2(std_input_fd, 0);
}

void kbd_open() {
    std_input_fd = fcntl(0, F_DUPFD_CLOEXEC, 3);
    close(0);
    kbd_open_terminal();
    keyboard_fd = 0;
    os_count_empty_reads_of(keyboard_fd);
    term_save_modes(keyboard_fd);
    kdec_set_chars(term_erase_char(), term_kill_char());
}

static long kbd_now_ms() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// After a hangup the terminal is gone: what the clean-up writes goes
// nowhere. The event stays set, so that nothing reads on (a pipe to its
// end for the log file) while jorp ends.
[[noreturn]] static void kbd_end_on_signal() {
    int sig = kbd_ending_signal;
    if (sig == SIGHUP) {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
            close(null);
        }
    }
    pending_events = pending_events | PENDING_TERMINATE;
    quit_program(128 + sig);
}

// The terminal gone (its other side closed) counts as a hangup.
static void kbd_take_hangup() {
    struct pollfd p = {keyboard_fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
    kbd_ending_signal = SIGHUP;
    pending_events = pending_events | PENDING_TERMINATE;
}

// Reads what the terminal has (at least one byte) into the decoder.
static int kbd_fill() {
    unsigned char bytes[64];
    kbd_waiting_key = 1;
    long n = read_with_interrupt(keyboard_fd >= 0 ? keyboard_fd : 0, bytes, sizeof bytes);
    kbd_waiting_key = 0;
    if (n == READ_INTERRUPTED) return READ_INTERRUPTED;
    if (n <= 0) {
        // A terminal that went away reads as empty or failing, often before
        // SIGHUP comes (or when it is ignored): a hangup all the same.
        if (!(pending_events & PENDING_TERMINATE)) kbd_take_hangup();
        if (pending_events & PENDING_TERMINATE) kbd_end_on_signal();
        if (n < 0) quit_program(1);
    }
    kdec_feed(bytes, static_cast<size_t>(n));
    return 0;
}

// An unfinished escape sequence: wait for the rest within the time left,
// else let its bytes go out as plain keys. READ_INTERRUPTED on Ctrl-C.
static int kbd_wait_for_rest() {
    if (kbd_partial_since < 0) kbd_partial_since = kbd_now_ms();
    long left = KBD_SEQUENCE_MS - (kbd_now_ms() - kbd_partial_since);
    struct pollfd p = {keyboard_fd >= 0 ? keyboard_fd : 0, POLLIN, 0};
    int r = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
    if (r > 0) return kbd_fill();
    if (r < 0 && errno == EINTR) {
        if (!abort_pending()) return 0;
        kdec_discard();
        kbd_partial_since = -1;
        return READ_INTERRUPTED;
    }
    kdec_expire();
    kbd_partial_since = -1;
    return 0;
}

static int kbd_deliver(int key) {
    kbd_partial_since = -1;
    kbd_special = (key & KDEC_SPECIAL) != 0;
    if (!kbd_special) return key;
    kbd_scan_next = key & 0xff;
    return KBD_SPECIAL_LEAD;
}

int kbd_read_key() {
    if (kbd_scan_next >= 0) {
        int scan = kbd_scan_next;
        kbd_scan_next = -1;
        kbd_special = 0;
        return scan;
    }
    for (;;) {
        int key = kdec_next();
        if (key >= 0) return kbd_deliver(key);
        int r = key == KDEC_PARTIAL ? kbd_wait_for_rest() : kbd_fill();
        if (r == READ_INTERRUPTED) return READ_INTERRUPTED;
    }
}

void push_back_key(int key) {
    kbd_pushed_back.push_back(key);
}

void push_back_keys(const char* text) {
    size_t n = 0;
    while (text[n])
        n++;
    while (n > 0)
        push_back_key(static_cast<unsigned char>(text[--n]));
}

int pushed_back_count() {
    return static_cast<int>(kbd_pushed_back.size());
}

int kbd_read_marked_key() {
    int key = kbd_read_key();
    return key == KBD_SPECIAL_LEAD && kbd_special ? KEY_SPECIAL_LEAD : key;
}

void retype_key(int key) {
    kbd_typed_again = key;
}

int next_key() {
    if (kbd_pushed_back.empty() && kbd_typed_again >= 0) {
        int key = kbd_typed_again;
        kbd_typed_again = -1;
        return key;
    }
    if (kbd_pushed_back.empty()) return kbd_read_marked_key();
    int key = kbd_pushed_back.back();
    kbd_pushed_back.pop_back();
    return key;
}

int kbd_key_is_special() {
    return kbd_special;
}

void kbd_raw_mode(int on) {
    if (on == kbd_raw_on) return;
    erase_key = erase_key2 = 8;
    kill_line_key = 21;
    if (std_input_fd != 0 && keyboard_fd >= 0) {
        if (on) {
            term_raw_mode(keyboard_fd);
        } else {
            term_restore_modes(keyboard_fd);
        }
    }
    kbd_raw_on = on;
}

// Ctrl-C. The terminal driver has consumed the key itself.
static void kbd_interrupt_handler(int) {
    int saved_errno = errno;
    pending_events = pending_events | PENDING_INTERRUPT;
    interrupt_count = interrupt_count + 1;
    if (opt_quiet != 2) con_ring();
    errno = saved_errno;
    read_break_off();
}

// SIGTERM and SIGHUP: only asked for here, and taken from the main loop,
// so that the end runs the same clean-up as q (JORPCLOSE included). A wait
// for keys or data is left at once.
static void kbd_exit_handler(int sig) {
    kbd_ending_signal = sig;
    pending_events = pending_events | PENDING_TERMINATE;
    // A command that runs on a terminal that hung up gets the hangup too,
    // as a shell's jobs do; jorp, which waits for it, ends after it. The
    // command shares jorp's process group.
    if (sig == SIGHUP && kbd_command_runs) psig_pass_to_group(SIGHUP);
    read_break_off();
}

// Any other signal whose default action ends the process: the terminal
// back first, then that default action, so the status still names it.
static void kbd_fatal_handler(int sig) {
    if (kbd_raw_on) {
        con_give_back();
        term_restore_modes(keyboard_fd);
    }
    psig_die(sig);
}

// Left as the parent set them when ignored (nohup), like every program.
static const int KBD_FATAL_SIGNALS[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
                                        SIGPWR,  SIGSYS,  SIGXCPU, SIGXFSZ,   SIGTRAP, SIGABRT};

// After a stop: the terminal is taken again and the screen painted anew.
static void kbd_continue_handler(int) {
    int saved_errno = errno;
    if (kbd_raw_on) {
        term_raw_mode(keyboard_fd);
        pending_events = pending_events | PENDING_REPAINT;
    }
    errno = saved_errno;
    // Inside the stop handler the jump waits until that handler has put
    // itself back; it then calls this once more.
    if (kbd_stopping) return;
    if (kbd_raw_on && kbd_waiting_key) read_break_off();
}

// The terminal changed size. A wait for a key is broken off so that the
// screen follows at once; any other read goes on, and the new size takes
// effect when the command loop next looks at its events.
static void kbd_resize_handler(int) {
    int saved_errno = errno;
    pending_events = pending_events | PENDING_RESIZE;
    errno = saved_errno;
    if (kbd_raw_on && kbd_waiting_key) read_break_off();
}

// Ctrl-Z: give the terminal back and stop. A process group that no shell
// watches is not stopped (the kernel drops the stop): jorp then goes on at
// once, and takes the terminal again as after a continue.
static void kbd_stop_handler(int sig) {
    int saved_errno = errno;
    if (kbd_raw_on) {
        con_give_back();
        term_restore_modes(keyboard_fd);
    }
    kbd_stopping = 1;
    psig_stop_self(sig);
    kbd_stopping = 0;
    errno = saved_errno;
    kbd_continue_handler(SIGCONT);
}

void signals_install(int on) {
    kbd_command_runs = !on;
    if (on) {
        psig_catch(SIGINT, kbd_interrupt_handler);
        psig_ignore(SIGQUIT);
        psig_catch(SIGTSTP, kbd_stop_handler);
        psig_catch(SIGCONT, kbd_continue_handler);
        psig_catch(SIGWINCH, kbd_resize_handler);
        psig_catch(SIGTERM, kbd_exit_handler);
        if (!psig_is_ignored(SIGHUP)) psig_catch(SIGHUP, kbd_exit_handler);
        for (int sig : KBD_FATAL_SIGNALS) {
            if (!psig_is_ignored(sig)) psig_catch(sig, kbd_fatal_handler);
        }
        return;
    }
    // While a command runs the terminal is its: Ctrl-Z stops jorp as it
    // stands. SIGTERM, SIGHUP and the fatal signals keep their handlers;
    // the fatal ones give back only a terminal that jorp holds.
    psig_default(SIGINT);
    psig_default(SIGQUIT);
    psig_default(SIGTSTP);
    psig_default(SIGCONT);
    psig_default(SIGWINCH);
}

// Holds off the signals that raise events; *before gets the mask to put
// back.
static void kbd_hold_raisers(sigset_t* before) {
    sigset_t raisers;
    sigemptyset(&raisers);
    sigaddset(&raisers, SIGINT);
    sigaddset(&raisers, SIGCONT);
    sigaddset(&raisers, SIGWINCH);
    sigaddset(&raisers, SIGTERM);
    sigaddset(&raisers, SIGHUP);
    sigprocmask(SIG_BLOCK, &raisers, before);
}

// Reads and clears the events with the signals that raise them held off,
// so that none is lost between the two.
static int kbd_take_events() {
    sigset_t before;
    kbd_hold_raisers(&before);
    int events = pending_events;
    pending_events = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return events;
}

void kbd_size_unknown() {
    sigset_t before;
    kbd_hold_raisers(&before);
    pending_events = pending_events | PENDING_RESIZE;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void kbd_notice_hangup() {
    if (keyboard_fd < 0 || (pending_events & PENDING_TERMINATE)) return;
    long now = kbd_now_ms();
    if (now - kbd_hangup_checked < 1000) return;
    kbd_hangup_checked = now;
    kbd_take_hangup();
}

void process_events() {
    if (pending_events == 0) return;
    int events = kbd_take_events();
    if (events & PENDING_TERMINATE) kbd_end_on_signal();
    if (events & PENDING_REPAINT) {
        con_resume();
        repaint_request(1);
    }
    if (events & PENDING_RESIZE) {
        con_size();
        con_resume();
        if (kbd_resized) kbd_resized();
        repaint_request(1);
    }
    if (events & PENDING_INTERRUPT) {
        if (opt_quit_on_intr) quit_program(2);
        if (opt_quiet == 2) con_flash();
    }
}
