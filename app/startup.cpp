// Start-up in its fixed order. It registers the hooks through which lower
// layers reach upper ones, and the exit's work, before anything can fail;
// then it decides once whether jorp pages (standard output a terminal) or
// copies its input like cat.
#include "app/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/environment.h"
#include "base/os_services.h"
#include "base/process.h"
#include "commands/command_loop.h"
#include "commands/help_text.h"
#include "commands/history.h"
#include "commands/key_file.h"
#include "commands/key_tables.h"
#include "commands/open_file.h"
#include "commands/prompt.h"
#include "display/display_hooks.h"
#include "display/jump.h"
#include "display/line_assembly.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "input/file_names.h"
#include "navigation/marks.h"
#include "navigation/shell.h"
#include "navigation/tags.h"
#include "options/option_handlers.h"
#include "options/option_parse.h"
#include "search/filter.h"
#include "search/hilite.h"
#include "search/search.h"
#include "search/search_run.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "text/charset.h"
#include "text/escape_chars.h"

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
        if (fcntl(fd, F_GETFD) != -1) continue;
        int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

static bool startup_is_set(const char* value) {
    return value != nullptr && *value != 0;
}

static void startup_read_options_variable() {
    opt_scan(env_var_value(more_mode ? "MORE" : "JORP"));
}

// Returns the index of the first file name in argv.
static int startup_command_line_options(int argc, char** argv) {
    int i = 1;
    for (; i < argc; i++) {
        const char* arg = argv[i];
        bool option = (arg[0] == '+' || arg[0] == '-') && arg[1] != 0;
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
    editor_command = startup_is_set(visual) ? visual : startup_is_set(editor) ? editor : "vi";
    if (startup_is_set(edit_prompt)) {
        editor_prompt = edit_prompt;
    } else {
        editor_prompt =
            strcasecmp(editor_command.c_str(), "edit") == 0 ? "%E %f" : "%E ?lm+%lm. %f";
    }
}

static void startup_build_file_list(int first, int argc, char** argv) {
    FileEntry* last = nullptr;
    if (help_at_start) last = filelist_insert(HELP_FILE_NAME, nullptr);
    for (int i = first; i < argc; i++)
        last = filelist_insert(stored_name(argv[i]).c_str(), last);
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
        if (copy_to_output() != 0) quit_program(1);
    } while (open_next_file(1) == 0);
    quit_program(error_count > 0 ? 1 : 0);
}

static void startup_first_input() {
    if (tags_start_requested()) {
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

// -e at the end of a file: on to the next one, or the end of jorp.
static void startup_end_of_file() {
    if (open_next_file(1) != 0) quit_program(0);
}

// The exit's work above the process layer: the current file closed (its
// log finished, its preprocessor cleaned up) and the history saved.
static void startup_close_work() {
    open_entry(nullptr);
    history_save();
}

// A short first screen that ends jorp (-F, or q under -X): the shell's
// prompt goes on the row just below the text, with no blank rows between.
static int startup_ends_below_text() {
    return deferred_repaint && (opt_quit_if_one_screen || opt_no_init);
}

// The terminal back as it was found: cursor on the bottom row (or below a
// short screen), colours reset, output flushed, normal mode.
static void startup_give_back() {
    int below_text = startup_ends_below_text();
    if (display_started && stdout_is_terminal && !below_text) con_clear_bottom();
    con_close(below_text);
    out_send();
    kbd_raw_mode(0);
}

// The option handlers sit below the prompts, the key files and the file
// switching, and reach them through these hooks.
static void startup_wire_options() {
    OptionHooks hooks;
    hooks.prompt_template = prompt_template_slot;
    hooks.read_key_file = keyfile_read;
    hooks.hold_current = hold_current;
    hooks.recover_after_failure = recover_after_failure;
    hooks.release_entry = release_entry;
    opt_set_hooks(hooks);
    opt_register_handlers();
}

static void startup_report_error(const char* message) {
    report_error("%s", {message});
}

// The pattern a repeated search falls back on: the newest line of the
// search history, which a search command has selected.
static const char* startup_newest_search() {
    return history_selected() == search_history ? history_newest() : nullptr;
}

// Everything measured from the screen follows its new size.
static void startup_resized() {
    jp_resize();
    opt_screen_resized();
}

void startup_register_hooks() {
    process_set_exit_hooks(startup_close_work, startup_give_back);
    process_set_error_hook(startup_report_error);
    os_set_before_wait(out_send);
    startup_wire_options();
    out_set_before_message(sc_run_deferred);
    in_set_help_text(help_text, help_text_length);
    in_set_wait_text(prompt_wait_text);
    filelist_set_removal_hook(marks_forget_entry);
    mark_set_open_hook(open_entry);
    shell_set_file_hooks(ShellFileHooks{hold_current, open_entry, recover_after_failure});
    tag_set_open_hook(open_by_name);
    kbd_set_resize_hook(startup_resized);
    out_set_after_resize(redraw_after_resize);
    sc_set_end_hook(startup_end_of_file);
    display_set_hooks(DisplayHooks{filter_active, hilite_precompute, range_is_highlighted,
                                   line_hidden_by_filter, hilite_redraw_screen, mark_set_last});
    search_set_history_hook(startup_newest_search);
}

// A terminal that cannot move the cursor (TERM unset, empty or "dumb")
// gets the input copied, as a pipe does, and one line saying why.
static int startup_dumb_terminal() {
    const char* term = env_var_value("TERM");
    return term == nullptr || *term == 0 || std::strcmp(term, "dumb") == 0;
}

void startup_main(int argc, char** argv, const char* install_prefix) {
    startup_standard_descriptors();
    std::set_new_handler(process_out_of_memory);
    startup_register_hooks();
    invoked_name = startup_invoked_name(argc > 0 ? argv[0] : "jorp");
    secure_mode = startup_is_set(env_var_value("JORPSECURE"));
    int dumb_terminal = isatty(1) && startup_dumb_terminal();
    stdout_is_terminal = isatty(1) && !dumb_terminal;
    con_setup();
    pt_resize();
    keytab_init();
    keyfile_startup(install_prefix);
    cs_startup();
    esc_init();
    la_init();
    history_load();
    opt_table_init();
    search_state_reset();
    if (invoked_name == "more") more_mode = 1;
    prompt_init();
    startup_read_options_variable();
    int first_file = startup_command_line_options(argc, argv);
    if (opt_pending()) {
        opt_report_pending();
        quit_program(0);
    }
    if (more_mode && opt_eof_quit_mode() != 0) opt_quit_if_one_screen = 1;
    startup_choose_editor();
    startup_build_file_list(first_file, argc, argv);
    if (dumb_terminal) {
        out_puts("The terminal cannot be driven (TERM is unset, empty or \"dumb\"): "
                 "copying the input\n");
        out_flush();
    }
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
