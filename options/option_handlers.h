#pragma once
// Handlers of the options with special effects, the state that text options
// keep, and the hooks through which handlers reach the layers above them.

#include <string>

struct FileEntry;

// The jump target given as millionths of the screen height (-1: given as
// a line; the line itself, jump_target_line, is with the table).
extern int jump_target_fraction;
// Columns one horizontal scroll moves (0: the command's own default), and
// the same as millionths of the screen width (-1: given in columns).
extern int shift_columns;
extern int shift_fraction;
// The screen changed size: the jump target and the shift given as
// fractions are worked out anew from it.
void opt_screen_resized();

// The templates -P replaces, numbered for the prompt_template hook.
constexpr int OPT_PROMPT_SHORT = 0;
constexpr int OPT_PROMPT_MEDIUM = 1;
constexpr int OPT_PROMPT_LONG = 2;
constexpr int OPT_PROMPT_STATUS = 3;
constexpr int OPT_PROMPT_HELP = 4;
constexpr int OPT_PROMPT_WAIT = 5;

// What handlers need from the layers above the options (the prompts, the
// key files, file switching). Start-up hands them over before any option
// is parsed; a hook left null does nothing.
struct OptionHooks {
    // The template cell of an OPT_PROMPT_ number.
    std::string* (*prompt_template)(int which) = nullptr;
    // Reads a key file into the key tables; 0 when it was used.
    int (*read_key_file)(const char* path, int system) = nullptr;
    // File switching around the run-time -t.
    FileEntry* (*hold_current)() = nullptr;
    void (*recover_after_failure)(FileEntry* entry) = nullptr;
    void (*release_entry)(FileEntry* entry) = nullptr;
};
void opt_set_hooks(const OptionHooks& hooks);

// Sets fg and bg from "fg[.bg]" (console colour numbers); without ".bg" the
// background is that of normal text. Reports what is wrong with the text.
void color_pair_parse(const char* text, int* fg, int* bg);

// Hands every handler to the option table; start-up does it once, before
// opt_table_init.
void opt_register_handlers();
// The handlers' state back to its start (hooks stay).
void opt_handlers_init();
