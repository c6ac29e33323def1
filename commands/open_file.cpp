// Switching files: the one place that makes a file list entry the current
// input. It closes the file being left (keeping where the user was), runs
// the preprocessor, refuses what cannot be shown, asks about binary files,
// falls back to a file that opens when one fails, and owns the log file
// (the copy of piped input) and the pass-through copy.
#include "commands/open_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/os_services.h"
#include "base/process.h"
#include "commands/command_loop.h"
#include "commands/history.h"
#include "display/line_numbers.h"
#include "display/line_reader.h"
#include "display/position_table.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "input/file_names.h"
#include "input/log_file.h"
#include "input/preprocessor.h"
#include "navigation/marks.h"
#include "options/option_parse.h"
#include "search/hilite.h"
#include "settings/option_table.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"

// What the preprocessor gave for the current file: its replacement name
// (empty when none) and, in pipe mode, the pipe.
static std::string cur_alt_name;
static FILE* cur_pipe = nullptr;
int just_opened = 0;

// The input chosen for an entry while it is being opened.
struct OpenInput {
    std::string alt;
    bool has_alt = false;
    FILE* pipe = nullptr;
    int fd = -1;
    int flags = 0;
};

void open_init() {
    just_opened = 0;
    opened_dev = opened_ino = 0;
    cur_alt_name.clear();
    cur_pipe = nullptr;
}

FileEntry* hold_current() {
    if (cur_entry != nullptr) filelist_hold(cur_entry, 1);
    return cur_entry;
}

void release_entry(FileEntry* entry) {
    if (entry != nullptr) filelist_hold(entry, -1);
}

// A failed open removes entries, and a failure inside recovery can remove
// one that an outer caller still points at; such pointers are checked here
// before use.
static bool open_is_listed(FileEntry* entry) {
    for (FileEntry* e = filelist_next(nullptr); e != nullptr; e = filelist_next(e))
        if (e == entry) return true;
    return false;
}

void close_current() {
    if (cur_entry == nullptr) return;
    ScreenAnchor anchor;
    pt_anchor(&anchor);
    if (anchor.pos != NO_POS) {
        filelist_set_anchor(cur_entry, anchor);
        mark_set_last();
    }
    in_close();
    if (!cur_alt_name.empty())
        preproc_close(cur_alt_name.c_str(), filelist_name(cur_entry), cur_pipe);
    cur_alt_name.clear();
    cur_pipe = nullptr;
    cur_entry = nullptr;
    opened_dev = opened_ino = 0;
}

// Closes the current file, held by the caller as was. The help text goes
// from the list when nobody else holds it; was then becomes the file before
// it (held in its place).
static FileEntry* open_leave_current(FileEntry* was) {
    int flags = in_flags();
    close_current();
    if ((flags & IN_HELP) && filelist_hold_count(was) <= 1) {
        filelist_remove(was);
        was = prev_entry;
        if (was != nullptr) filelist_hold(was, 1);
    }
    return was;
}

// Opens a file by its unquoted path; *input gets the descriptor. Special
// files are opened without waiting (a FIFO must not hang the open).
static bool open_regular(FileEntry* entry, const std::string& open_name, OpenInput* input) {
    std::string message;
    if (bad_file_message(open_name.c_str(), &message)) {
        report_error("%s", {message});
        return false;
    }
    std::string path = unquote_from_shell(open_name.c_str());
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        report_error("%s", {system_error_text(path.c_str())});
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bool ask = !opt_force && !filelist_was_opened(entry) && stdout_is_terminal && binary_test(fd);
    if (ask) {
        int key = ask_user("\"%s\" may be a binary file.  See it anyway? ", {path});
        if (key != 'y' && key != 'Y') {
            close(fd);
            return false;
        }
    }
    input->fd = fd;
    input->flags = IN_SEEKABLE;
    return true;
}

static bool open_choose_input(FileEntry* entry, const std::string& name, OpenInput* input) {
    if (name != HELP_FILE_NAME)
        input->has_alt = preproc_open(name.c_str(), &input->fd, &input->pipe, &input->alt);
    const std::string& open_name = input->has_alt ? input->alt : name;
    if (input->pipe != nullptr) {
        input->flags = IN_PIPE;
    } else if (open_name == "-") {
        // Keys typed there would be read as file data, and q would never
        // reach the command loop.
        if (isatty(std_input_fd)) {
            report_error("Standard input is a terminal");
            return false;
        }
        input->fd = std_input_fd;
        input->flags = IN_STDIN;
    } else if (open_name == HELP_FILE_NAME) {
        input->fd = -1;
        input->flags = IN_HELP;
    } else {
        return open_regular(entry, open_name, input);
    }
    return true;
}

static int open_failed(FileEntry* entry, FileEntry* was, const std::string& name,
                       OpenInput* input) {
    if (input->has_alt) preproc_close(input->alt.c_str(), name.c_str(), input->pipe);
    bool nothing_to_return_to = was == entry;
    filelist_remove(entry);
    if (nothing_to_return_to) quit_program(1);
    recover_after_failure(was);
    return 1;
}

// Follow mode compares the entry's own name with what was opened, so the
// serial number is taken from that name (a preprocessor's replacement file
// would never match it).
static void open_note_identity(FileEntry* entry, int flags) {
    struct stat st;
    if (flags & IN_STDIN) return;
    std::string path = unquote_from_shell(filelist_name(entry));
    if (stat(path.c_str(), &st) != 0) return;
    opened_dev = static_cast<long>(st.st_dev);
    opened_ino = static_cast<long>(st.st_ino);
}

static void open_succeeded(FileEntry* entry, FileEntry* was, const std::string& name,
                           OpenInput* input) {
    if (was != nullptr) {
        prev_entry = was;
        release_entry(was);
    }
    cur_alt_name = input->has_alt ? input->alt : std::string();
    cur_pipe = input->pipe;
    cur_entry = entry;
    filelist_set_opened(entry);
    initial_anchor = filelist_get_anchor(entry);
    just_opened = 1;
    in_attach(input->fd, input->flags);
    lr_forget();
    if (!(input->flags & IN_HELP)) {
        if (!log_name.empty() && stdout_is_terminal) logfile_open(log_name.c_str());
        open_note_identity(entry, input->flags);
        if (!every_file_command.empty()) push_back_keys(every_file_command.c_str());
    }
    int was_started = display_started;
    out_flush();
    display_started = 1;
    if (!stdout_is_terminal) return;
    pt_clear();
    ln_cache_reset();
    hilite_list_clear();
    history_add(examine_history, name.c_str());
    // The first screen would wipe the messages reported so far; this one
    // waits for a key so that they can be read.
    if (!was_started && error_count > 0) report_error("%s", {unquote_from_shell(name.c_str())});
}

int open_entry(FileEntry* entry) {
    if (entry == cur_entry) return 0;
    log_end();
    FileEntry* was = hold_current();
    if (cur_entry != nullptr) was = open_leave_current(was);
    if (entry == nullptr) {
        release_entry(was);
        return 0;
    }
    std::string name = filelist_name(entry);
    OpenInput input;
    if (!open_choose_input(entry, name, &input)) return open_failed(entry, was, name, &input);
    open_succeeded(entry, was, name, &input);
    return 0;
}

int open_by_name(const char* name) {
    if (name == nullptr) return open_entry(nullptr);
    return open_entry(filelist_insert(name, cur_entry));
}

// From h, skip n entries in direction and open the first one after them
// that opens; entries that fail are removed on the way.
static int open_walk(FileEntry* h, int n, int direction) {
    for (;;) {
        FileEntry* next = direction > 0 ? filelist_next(h) : filelist_prev(h);
        if (--n < 0 && h != nullptr) {
            if (open_entry(h) == 0) return 0;
            if (next != nullptr && !open_is_listed(next)) return 1;
        }
        if (next == nullptr || abort_pending()) return 1;
        h = next;
    }
}

int open_next_file(int n) {
    return open_walk(cur_entry, n, 1);
}
int open_prev_file(int n) {
    return open_walk(cur_entry, n, -1);
}

// The file being left is closed before the walk, so that its descriptor
// and preprocessor are released (and JORPCLOSE runs) even when the walk
// opens another file. When nothing opens, jorp goes back to it.
static int open_end_file(int direction) {
    log_end();
    FileEntry* left = hold_current();
    if (left != nullptr) left = open_leave_current(left);
    release_entry(left);
    if (open_walk(nullptr, 1, direction) == 0) return 0;
    if (left != nullptr && open_is_listed(left)) {
        filelist_hold(left, 1);
        recover_after_failure(left);
    } else if (left != nullptr && open_walk(nullptr, 1, 1) != 0) {
        quit_program(1);
    }
    return 1;
}

int open_first_file() {
    return open_end_file(1);
}
int open_last_file() {
    return open_end_file(-1);
}

int open_file_at_index(int i) {
    for (FileEntry* e = filelist_next(nullptr); e != nullptr; e = filelist_next(e))
        if (filelist_index(e) == i) return open_entry(e);
    return 1;
}

int open_standard_input() {
    if (isatty(std_input_fd)) {
        report_error("Missing filename (\"jorp --help\" for help)");
        quit_program(0);
    }
    return open_by_name("-");
}

void recover_after_failure(FileEntry* entry) {
    release_entry(entry);
    FileEntry* next = entry ? filelist_next(entry) : nullptr;
    FileEntry* prev = entry ? filelist_prev(entry) : nullptr;
    if (open_entry(entry) == 0) return;
    if (next != nullptr && open_is_listed(next) && open_walk(next, 0, 1) == 0) return;
    if (prev != nullptr && open_is_listed(prev) && open_walk(prev, 0, -1) == 0) return;
    quit_program(1);
}

int open_viewed_via_preprocessor() {
    return cur_alt_name.empty() ? 0 : 1;
}

void reopen_current() {
    FileEntry* held = hold_current();
    close_current();
    recover_after_failure(held);
}

// Opens every name of one expanded list in order; *first gets the stored
// name of the first that opened.
static void open_each_name(char* names, std::string* first) {
    NameList list;
    namelist_split(&list, names);
    for (char* name = namelist_next(&list, nullptr); name; name = namelist_next(&list, name)) {
        if (abort_pending()) return;
        if (open_by_name(name) == 0 && first->empty()) *first = filelist_name(cur_entry);
    }
}

int open_name_list(const char* text) {
    FileEntry* held = hold_current();
    std::string typed = text;
    std::string first;
    NameList list;
    namelist_split(&list, typed.data());
    for (char* name = namelist_next(&list, nullptr); name; name = namelist_next(&list, name)) {
        std::string expanded = expand_names(name);
        open_each_name(expanded.data(), &first);
    }
    bool held_listed = held != nullptr && open_is_listed(held);
    if (first.empty() || (cur_entry != nullptr && first == filelist_name(cur_entry))) {
        if (held_listed) release_entry(held);
        return first.empty() ? 1 : 0;
    }
    // Back to the file where the command was typed, so that it becomes the
    // previous file ("#"), then on to the first new one.
    if (held_listed || held == nullptr) recover_after_failure(held);
    return open_by_name(first.c_str());
}

int copy_to_output() {
    out_flush();
    errno = 0;
    if (in_copy_rest(1) == 0) return 0;
    int error = errno;
    report_error("write error: %s", {error != 0 ? std::strerror(error) : "output truncated"});
    out_flush();
    return 1;
}
