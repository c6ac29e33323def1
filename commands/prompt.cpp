// Prompts. Placeholder until the prompt language exists: every template
// starts empty (the command loop then shows ":") and a template that -P
// sets is shown as it stands, unexpanded (as is the editor's); the
// follow-mode message is its default text.
#include "commands/prompt.h"

#include "options/option_handlers.h"
#include "settings/option_table.h"

std::string prompt_templates[3];
std::string status_template;
std::string help_template;
std::string wait_template;

void prompt_init() {
    for (std::string& t : prompt_templates)
        t.clear();
    status_template.clear();
    help_template.clear();
    wait_template.clear();
}

std::string* prompt_template_slot(int which) {
    static std::string* const slots[] = {&prompt_templates[0], &prompt_templates[1],
                                         &prompt_templates[2], &status_template,
                                         &help_template,       &wait_template};
    if (which < OPT_PROMPT_SHORT || which > OPT_PROMPT_WAIT) return nullptr;
    return slots[which];
}

// More mode shows its medium prompt by default and the short one otherwise.
std::string prompt_current() {
    int style = opt_long_prompt;
    if (more_mode) style = style == 0 ? 1 : 0;
    return prompt_templates[style];
}

std::string prompt_wait_text() {
    return "Waiting for data";
}

std::string prompt_status_text() {
    return status_template;
}

std::string prompt_expand(const char* template_text, int) {
    return template_text;
}
