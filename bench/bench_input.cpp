// Opening a benchmark's input file with the reading modules in their
// start-up state.
#include "bench_input.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "base/events.h"
#include "commands/command_loop.h"
#include "display/line_assembly.h"
#include "display/line_numbers.h"
#include "display/line_reader.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "options/option_handlers.h"
#include "search/search.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "text/charset.h"

FilePos bench_open_input(const char* path) {
    filelist_init();
    in_init();
    kbd_init();
    // The handlers are registered before the option table is initialised, so that hooks such as
    // the -b one are in place when it runs.
    opt_register_handlers(); // the -b start hook sizes the block cache
    opt_table_init();
    cs_init();
    cs_select_named("ascii", 1);
    la_init();
    lr_init();
    ln_init();
    search_state_reset();
    // No terminal is opened, so the screen size is set by hand.
    screen_width = 80;
    screen_height = 25;
    bool pipe = std::strcmp(path, "-") == 0;
    int fd = pipe ? 0 : open(path, O_RDONLY);
    // On failure perror prints the path and the error text, and nothing is attached.
    if (fd < 0) {
        std::perror(path);
        return NO_POS;
    }
    // The list was just emptied by filelist_init, so this entry is its only one and becomes the
    // current input.
    cur_entry = filelist_insert(path, nullptr);
    in_attach(fd, pipe ? IN_STDIN : IN_SEEKABLE);
    return in_length();
}
