// Every module's init, in the order start-up wires them.
#include "support/modules.h"

#include "core/keyboard.h"
#include "core/os_services.h"
#include "core/startup.h"
#include "display/charset.h"
#include "display/line_assembly.h"
#include "display/line_numbers.h"
#include "display/line_reader.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "input/file_names.h"
#include "input/open_file.h"
#include "options/option_handlers.h"
#include "options/option_parse.h"
#include "options/option_table.h"
#include "search/search.h"
#include "terminal/console.h"
#include "terminal/output.h"

void reset_modules() {
    startup_init();
    out_init();
    con_init();
    kbd_init();
    os_init();
    filelist_init();
    names_init();
    in_init();
    open_init();
    opt_handlers_register();
    opt_handlers_init();
    opt_parse_init();
    opt_table_init();
    cs_init();
    cs_select_named("ascii", 1);
    la_init();
    lr_init();
    ln_init();
    sc_init();
    search_state_reset();
}
