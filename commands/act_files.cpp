// Actions on the file list, tags and the program: next, previous, by index,
// removal, the status line, the version, quitting, the help text, the
// editor.
#include <climits>
#include <string>

#include "base/process.h"
#include "commands/actions.h"
#include "commands/command_loop.h"
#include "commands/history.h"
#include "commands/key_tables.h"
#include "commands/open_file.h"
#include "commands/prompt.h"
#include "display/jump.h"
#include "display/line_assembly.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "input/file_names.h"
#include "navigation/shell.h"
#include "navigation/tags.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/output.h"

// Carries out the commands on the file list, tags and the program itself: next, previous and
// indexed files, removing an entry, status and version, help, the editor and quitting. Each action
// turns the typed count into an int through fl_count and reports failures with report_error.
// act_help saves the horizontal shift in help_saved_shift and zeroes it before opening the help
// file. act_quit restores that shift when leaving help for the previous file. Next and previous
// file are refused while tag_total_count is nonzero.
int help_saved_shift = 0;

static int fl_count() {
    // No count, or one below 1, means 1; a count above INT_MAX is clamped, so 5000000000 gives
    // 2147483647.
    if (cmd_count < 1) return 1;
    return cmd_count > INT_MAX ? INT_MAX : static_cast<int>(cmd_count);
}

static bool fl_showing_help() {
    return (in_flags() & IN_HELP) != 0;
}

// "(N-th) " for a count above 1.
static std::string fl_nth(int n) {
    if (n <= 1) return std::string();
    std::string text = "(";
    text += std::to_string(n);
    text += "-th) ";
    return text;
}

void act_file_next(int, const unsigned char*) {
    if (tag_total_count() != 0) {
        report_error("No next file");
        return;
    }
    int n = fl_count();
    // open_next_file returns 0 on success; otherwise, with the eof-quit option on and the end
    // shown outside help, running past the last file ends the program instead of reporting.
    if (open_next_file(n) == 0) return;
    if (opt_eof_quit_mode() != 0 && sc_end_shown() && !fl_showing_help()) quit_program(0);
    // fl_nth makes "(3-th) " for n = 3, giving "No (3-th) next file"; for n = 1 it adds nothing.
    report_error("No %snext file", {fl_nth(n)});
}

void act_file_prev(int, const unsigned char*) {
    if (tag_total_count() != 0) {
        report_error("No previous file");
        return;
    }
    int n = fl_count();
    if (open_prev_file(n) != 0) report_error("No %sprevious file", {fl_nth(n)});
}

void act_file_index(int, const unsigned char*) {
    if (open_file_at_index(fl_count()) != 0) report_error("No such file");
}

void act_file_remove(int, const unsigned char*) {
    if (fl_showing_help()) return;
    FileEntry* old = cur_entry;
    FileEntry* neighbour = filelist_neighbour(old);
    if (neighbour == nullptr) {
        con_bell();
        return;
    }
    // The old entry is removed only after its neighbour has opened; if that fails,
    // recover_after_failure gets the old entry back.
    if (open_entry(neighbour) == 0)
        filelist_remove(old);
    else
        recover_after_failure(old);
}

void act_file_status(int, const unsigned char*) {
    if (fl_showing_help()) return;
    clear_for_action();
    report_error("%s", {prompt_status_text()});
}

void act_version(int, const unsigned char*) {
    clear_for_action();
    report_error("jorp %s", {"444"});
}

// q leaves the help text for the file it was opened from; elsewhere it
// ends jorp, with the status its binding's string gives.
void act_quit(int, const unsigned char* string) {
    if (cur_entry != nullptr && fl_showing_help()) {
        horiz_shift = help_saved_shift;
        // If the previous file fails to open, control falls through and the program ends.
        if (open_prev_file(1) == 0) return;
    }
    quit_program(string != nullptr ? string[0] : 0);
}

void act_help(int, const unsigned char*) {
    if (fl_showing_help()) return;
    clear_for_action();
    // act_quit restores this shift when help is left.
    help_saved_shift = horiz_shift;
    horiz_shift = 0;
    open_by_name(HELP_FILE_NAME);
}

void act_editor(int, const unsigned char*) {
    if (secure_mode) {
        report_error("Command not available");
        return;
    }
    if (fl_showing_help()) return;
    // Both a missing current file and standard input, named "-", refuse editing.
    if (cur_entry == nullptr || std::string(filelist_name(cur_entry)) == "-") {
        report_error("Cannot edit standard input");
        return;
    }
    if (!name_reaches_shell(filelist_name(cur_entry))) {
        report_error(SHELL_NAME_REFUSED);
        return;
    }
    if (open_viewed_via_preprocessor()) report_error("WARNING: This file was viewed via JORPOPEN");
    start_pending(ACT_SHELL, "!", shell_history, 0);
    prepare_display();
    clear_for_action();
    pending_command = 0;
    run_shell_command(prompt_expand_command(editor_prompt.c_str()).c_str(), nullptr);
}

// The tag reached becomes the current file, its line on the jump-target row.
static void fl_tag(const char* name, const char* none) {
    if (name == nullptr) {
        report_error(none);
        return;
    }
    if (open_by_name(name) != 0) return;
    FilePos pos = tag_locate();
    // When tag_locate finds no position, the file stays open without a jump.
    if (pos != NO_POS) jp_jump_to(pos, jump_target_line);
}

void act_tag_next(int, const unsigned char*) {
    fl_tag(tag_step_next(fl_count()), "No next tag");
}
void act_tag_prev(int, const unsigned char*) {
    fl_tag(tag_step_prev(fl_count()), "No previous tag");
}
