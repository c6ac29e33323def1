// Every module's init, in the order start-up wires them.
#include "support/modules.h"

#include "commands/cmdline.h"
#include "commands/command_loop.h"
#include "commands/history.h"
#include "commands/key_file.h"
#include "commands/key_tables.h"

#include "app/startup.h"

#include "base/environment.h"
#include "base/os_services.h"
#include "base/process.h"
#include "commands/open_file.h"
#include "commands/prompt.h"
#include "display/line_assembly.h"
#include "display/line_numbers.h"
#include "display/line_reader.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "input/file_names.h"
#include "input/log_file.h"
#include "navigation/marks.h"
#include "navigation/tags.h"
#include "options/option_handlers.h"
#include "options/option_parse.h"
#include "search/search.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "text/charset.h"
#include "text/escape_chars.h"

// Each module's own init runs first, then the start-up steps in their order, with the terminal
// left alone.
void reset_modules() {
    // The state that jorp starts with as static initial values.
    process_init();
    env_init();
    os_init();
    out_init();
    kbd_init();
    filelist_init();
    names_init();
    in_init();
    log_init();
    open_init();
    pt_init();
    lr_init();
    ln_init();
    sc_init();
    history_init();
    cmdline_init();
    command_loop_init();
    opt_handlers_init();
    opt_parse_init();
    // Then what start-up does, in its order (the terminal left alone).
    startup_register_hooks();
    con_init();
    keytab_init();
    keyfile_init();
    cs_init();
    // After cs_init, the charset named "ascii" is chosen, so the tests run on that set.
    cs_select_named("ascii", 1);
    esc_init();
    la_init();
    opt_table_init();
    search_state_reset();
    prompt_init();
    marks_clear();
    tags_reset();
}

// On top of the full reset, stdout is marked as a terminal and the display as started. The screen
// size is set to height by width, so display code draws without any real terminal being set up.
void reset_modules_on_screen(int height, int width) {
    reset_modules();
    stdout_is_terminal = 1;
    display_started = 1;
    screen_height = height;
    screen_width = width;
}
