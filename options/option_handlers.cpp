// Option handlers. -b is real: it hands the buffer limit to the block
// cache. The others are placeholders that change nothing until option
// parsing exists.
#include "options/option_handlers.h"

#include "input/buffer.h"
#include "settings/option_table.h"

void opt_buffers_handler(int hook, const char*) {
    if (hook == HOOK_START || hook == HOOK_CHANGE) in_set_max_blocks(opt_buffers);
}

void opt_color_handler(int, const char*) {}
void opt_ignore_case_handler(int, const char*) {}
void opt_jump_target_handler(int, const char*) {}
void opt_key_file_handler(int, const char*) {}
void opt_log_file_handler(int, const char*) {}
void opt_log_file_force_handler(int, const char*) {}
void opt_pattern_handler(int, const char*) {}
void opt_prompt_handler(int, const char*) {}
void opt_tag_handler(int, const char*) {}
void opt_tag_file_handler(int, const char*) {}
void opt_version_handler(int, const char*) {}
void opt_tabs_handler(int, const char*) {}
void opt_quotes_handler(int, const char*) {}
void opt_help_handler(int, const char*) {}
void opt_shift_handler(int, const char*) {}

void opt_register_handlers() {
    static const OptionHandler handlers[OH_COUNT] = {
        nullptr,
        opt_buffers_handler,
        opt_color_handler,
        opt_ignore_case_handler,
        opt_jump_target_handler,
        opt_key_file_handler,
        opt_log_file_handler,
        opt_log_file_force_handler,
        opt_pattern_handler,
        opt_prompt_handler,
        opt_tag_handler,
        opt_tag_file_handler,
        opt_version_handler,
        opt_tabs_handler,
        opt_quotes_handler,
        opt_help_handler,
        opt_shift_handler,
    };
    opt_set_handlers(handlers);
}
