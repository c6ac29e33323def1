// Start-up in its fixed order, the orderly exit that every path takes, and
// the few helpers that every module shares. Start-up decides once whether
// jorp pages (standard output a terminal) or copies its input like cat.
#include "core/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "commands/command_loop.h"
#include "commands/history.h"
#include "commands/key_tables.h"
#include "commands/prompt.h"
#include "core/keyboard.h"
#include "display/charset.h"
#include "display/line_assembly.h"
#include "input/file_list.h"
#include "input/file_names.h"
#include "input/open_file.h"
#include "navigation/marks.h"
#include "navigation/tags.h"
#include "options/option_handlers.h"
#include "options/option_parse.h"
#include "options/option_table.h"
#include "search/search.h"
#include "terminal/console.h"
#include "terminal/output.h"

// Non-zero when JORPSECURE is set to a non-empty value; start-up sets it once, before any option
// is read.
int secure_mode = 0;
int stdout_is_terminal = 0;
int display_started = 0;
int exit_in_progress = 0;
int exit_status = 0;
int help_at_start = 0;
// Changed from its empty default only when jorp starts from a tag: the tag's position, shown on
// jump_target_line.
ScreenAnchor initial_anchor;
std::string invoked_name;
std::string editor_command;
std::string editor_prompt;

void startup_init() {
    secure_mode = stdout_is_terminal = display_started = 0;
    exit_in_progress = exit_status = help_at_start = 0;
    initial_anchor = ScreenAnchor{};
    invoked_name.clear();
    editor_command.clear();
    editor_prompt.clear();
}

[[noreturn]] static void startup_out_of_memory() {
    report_error("Cannot allocate memory");
    quit_program(1);
}

void* alloc_or_die(size_t count, size_t size) {
    // A zero count or size is raised to 1, so even an empty request gets a real block:
    // alloc_or_die(0, 4) returns 4 zeroed bytes.
    void* block = std::calloc(count == 0 ? 1 : count, size == 0 ? 1 : size);
    if (block == nullptr) startup_out_of_memory();
    return block;
}

const char* skip_blanks(const char* text) {
    while (*text == ' ' || *text == '\t') text++;
    return text;
}

// Only the part after the slash is searched for a dot, so "/opt/x.d/more.sh" gives "more", and a
// name without a dot stays as it is.
std::string startup_invoked_name(const char* argv0) {
    const char* slash = std::strrchr(argv0, '/');
    std::string name = slash ? slash + 1 : argv0;
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// A child or a message must never land in a file jorp opened itself, so
// descriptors 0-2 are made valid before anything is opened.
static void startup_standard_descriptors() {
    for (int fd = 0; fd <= 2; fd++) {
        // F_GETFD fails only on a descriptor that is not open; an open one is left alone.
        if (fcntl(fd, F_GETFD) != -1) continue;
        int opened = open("/dev/null", O_RDWR);
        // The new descriptor is moved onto fd only when open did not already return that number.
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

static bool startup_is_set(const char* value) { return value != nullptr && *value != 0; }

static void startup_read_options_variable() {
    const char* value = env_var_value(more_mode ? "MORE" : "JORP");
    if (value != nullptr) opt_scan(std::string(value).c_str());
}

// Returns the index of the first file name in argv.
static int startup_command_line_options(int argc, char** argv) {
    int i = 1;
    for (; i < argc; i++) {
        const char* arg = argv[i];
        // A lone "-" or "+" is not an option, so it ends the options and counts as a file name.
        bool option = (arg[0] == '+' || arg[0] == '-') && arg[1] != 0;
        // An option still waiting for its value (opt_pending) takes the next word even when that
        // word does not look like an option.
        if (!option && !opt_pending()) break;
        if (std::strcmp(arg, "--") == 0) return i + 1;
        opt_scan(arg);
    }
    return i;
}

static void startup_choose_editor() {
    const char* visual = env_var_value("VISUAL");
    const char* editor = env_var_value("EDITOR");
    const char* edit_prompt = env_var_value("JORPEDIT");
    // An empty VISUAL or EDITOR counts as unset: VISUAL wins, then EDITOR, then "vi".
    editor_command = startup_is_set(visual) ? visual : startup_is_set(editor) ? editor : "vi";
    if (startup_is_set(edit_prompt)) {
        editor_prompt = edit_prompt;
    } else {
        // The match is case-blind, so "EDIT" also gets the template without a line number.
        editor_prompt = strcasecmp(editor_command.c_str(), "edit") == 0 ? "%E %f" : "%E ?lm+%lm. %f";
    }
}

static void startup_build_file_list(int first, int argc, char** argv) {
    FileEntry* last = nullptr;
    // With help_at_start the help file goes first, ahead of every name from the command line.
    if (help_at_start) last = filelist_insert(HELP_FILE_NAME, nullptr);
    for (int i = first; i < argc; i++) {
        std::string quoted;
        // Each name is inserted after the one before it, so the list keeps argv order; a name that
        // quote_for_shell declines is stored unquoted.
        if (!quote_for_shell(argv[i], &quoted)) quoted = argv[i];
        last = filelist_insert(quoted.c_str(), last);
    }
}

[[noreturn]] static void startup_pass_through_copy() {
    int status = 0;
    if (filelist_count() == 0) {
        if (open_standard_input() == 0) status = copy_to_output();
        quit_program(status);
    }
    // Like cat: a file that could not be opened or read was reported, the
    // others were copied, and the status then says that something failed.
    if (open_first_file() != 0) quit_program(error_count > 0 ? 1 : 0);
    do {
        // A failed copy ends at once with status 1; files that failed to open only set the final
        // status through error_count.
        if (copy_to_output() != 0) quit_program(1);
    } while (open_next_file(1) == 0);
    quit_program(error_count > 0 ? 1 : 0);
}

static void startup_first_input() {
    if (tags_start_requested()) {
        // A tag chooses its own file, so file names given with -t end the program with status 1.
        if (filelist_count() != 0) {
            report_error("No filenames allowed with -t option");
            quit_program(1);
        }
        tags_lookup(start_tag.empty() ? nullptr : start_tag.c_str());
        if (tag_open_file() != 0) quit_program(1);
        FilePos pos = tag_locate();
        if (pos == NO_POS) quit_program(1);
        initial_anchor = ScreenAnchor{pos, jump_target_line};
    } else if (filelist_count() != 0) {
        if (open_first_file() != 0) quit_program(1);
    } else if (open_standard_input() != 0) {
        quit_program(1);
    }
}

void startup_main(int argc, char** argv) {
    startup_standard_descriptors();
    // Failed allocations in operator new end the program the same way alloc_or_die does.
    std::set_new_handler(startup_out_of_memory);
    invoked_name = startup_invoked_name(argc > 0 ? argv[0] : "jorp");
    secure_mode = startup_is_set(env_var_value("JORPSECURE"));
    stdout_is_terminal = isatty(1);
    con_setup();
    keytab_init();
    cs_startup();
    la_init();
    history_load();
    opt_table_init();
    search_state_reset();
    // This has to come before prompt_init and before the options variable, since both depend on
    // more_mode (the MORE variable and the more-mode medium template).
    if (invoked_name == "more") more_mode = 1;
    prompt_init();
    startup_read_options_variable();
    int first_file = startup_command_line_options(argc, argv);
    // The command line ended while an option still waited for its value: that is reported, and the
    // exit status is 0.
    if (opt_pending()) {
        opt_report_pending();
        quit_program(0);
    }
    if (more_mode && opt_eof_quit_mode() != 0) opt_quit_if_one_screen = 1;
    startup_choose_editor();
    startup_build_file_list(first_file, argc, argv);
    // When output is not a terminal, the input is copied like cat before the keyboard is opened or
    // set to raw mode; that path never comes back.
    if (!stdout_is_terminal) startup_pass_through_copy();
    marks_clear();
    kbd_open();
    kbd_raw_mode(1);
    signals_install(1);
    startup_first_input();
    con_open();
    command_loop();
    quit_program(0);
}

void quit_program(int status) {
    // A negative status reuses the one saved by an earlier call, so a second exit during clean-up
    // keeps the first status.
    if (status < 0) {
        status = exit_status;
    } else {
        exit_status = status;
    }
    // A failure while closing may end the program again; the second call
    // only gives the terminal back.
    if (!exit_in_progress) {
        exit_in_progress = 1;
        open_entry(nullptr);
        history_save();
    }
    // The bottom row is cleared only when something was actually painted on a terminal.
    if (display_started && stdout_is_terminal) con_clear_bottom();
    con_close();
    out_flush();
    kbd_raw_mode(0);
    std::exit(status);
}
