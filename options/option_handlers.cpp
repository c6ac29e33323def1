// Option handlers. -b is real: it hands the buffer limit to the block
// cache. The others are placeholders that change nothing until option
// parsing exists.
#include "options/option_handlers.h"

#include "input/buffer.h"
#include "settings/option_table.h"

int jump_target_line = 0;
std::string start_tag;
std::string tags_file_name;
int tab_stops[OPT_TAB_STOPS_MAX] = {0};
int tab_stop_count = 1;
int tab_interval = 8;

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
