#pragma once
// What the option fuzz targets share: every module at its start, an exit
// of jorp's caught where the target can see it, and the whole state that
// options set, as one text to compare.

#include <string>

#include "base/process.h"
#include "commands/prompt.h"
#include "input/file_names.h"
#include "options/option_handlers.h"
#include "options/option_parse.h"
#include "settings/option_table.h"
#include "support/modules.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"

// quit_program's status, thrown from its first hook so that the fuzzer
// lives on; the frames between unwind as usual.
struct FuzzExit {
    int status;
};

inline void fuzz_options_reset() {
    reset_modules();
    OptionHooks hooks;
    hooks.prompt_template = prompt_template_slot;
    opt_set_hooks(hooks);
    process_set_exit_hooks([] { throw FuzzExit{exit_status}; }, nullptr);
    screen_height = 25;
    screen_width = 80;
}

// Every value cell, the state the handlers keep and the keys pushed back
// (which this reads, and so empties).
inline std::string fuzz_options_state() {
    std::string s;
    for (const OptionSpec* o = option_table; o->letter != 0; o++)
        if (o->value != nullptr) s += std::to_string(*o->value) + ",";
    for (int i = 0; i < tab_stop_count; i++)
        s += "t" + std::to_string(tab_stops[i]);
    s += "/" + std::to_string(tab_interval) + " j" + std::to_string(jump_target_line) + "/" +
         std::to_string(jump_target_fraction) + " #" + std::to_string(shift_columns) + "/" +
         std::to_string(shift_fraction);
    for (const ColorPair* p : {&color_normal, &color_bold, &color_underline, &color_blink,
                               &color_standout, &color_at_start})
        s += " c" + std::to_string(p->fg) + "." + std::to_string(p->bg);
    for (const std::string& t : prompt_templates)
        s += "\n" + t;
    s += "\n" + status_template + "\n" + help_template + "\n" + wait_template;
    s += "\n" + start_tag + "\n" + tags_file_name + "\n" + every_file_command + "\nq" + open_quote +
         close_quote + std::to_string(start_command_given) + std::to_string(opt_pending()) +
         "\nkeys ";
    while (pushed_back_count() > 0)
        s += std::to_string(next_key()) + ",";
    return s;
}

// Whether each value cell holds a state its kind can have.
inline const OptionSpec* fuzz_options_out_of_range() {
    for (const OptionSpec* o = option_table; o->letter != 0; o++) {
        if (o->value == nullptr) continue;
        int kind = opt_kind(o);
        int top = kind == OPT_SWITCH ? 1 : kind == OPT_THREEWAY ? 2 : -1;
        if (top >= 0 && (*o->value < 0 || *o->value > top)) return o;
    }
    return nullptr;
}
