#pragma once
// Handlers of the options with special effects.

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

// Hands every handler to the option table.
void opt_register_handlers();
