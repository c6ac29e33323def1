#pragma once
// Handlers of the options with special effects, and the state that text
// options keep.

#include <string>

extern int jump_target_line;
extern std::string start_tag;
extern std::string tags_file_name;

// Tab stops of --tabs: explicit columns (entry 0 is always 0), how many
// are valid, and the interval after the last one.
constexpr int OPT_TAB_STOPS_MAX = 32;
extern int tab_stops[OPT_TAB_STOPS_MAX];
extern int tab_stop_count;
extern int tab_interval;

void opt_buffers_handler(int hook, const char* text);
void opt_color_handler(int hook, const char* text);
void opt_ignore_case_handler(int hook, const char* text);
void opt_jump_target_handler(int hook, const char* text);
void opt_key_file_handler(int hook, const char* text);
void opt_log_file_handler(int hook, const char* text);
void opt_log_file_force_handler(int hook, const char* text);
void opt_pattern_handler(int hook, const char* text);
void opt_prompt_handler(int hook, const char* text);
void opt_tag_handler(int hook, const char* text);
void opt_tag_file_handler(int hook, const char* text);
void opt_version_handler(int hook, const char* text);
void opt_tabs_handler(int hook, const char* text);
void opt_quotes_handler(int hook, const char* text);
void opt_help_handler(int hook, const char* text);
void opt_shift_handler(int hook, const char* text);
