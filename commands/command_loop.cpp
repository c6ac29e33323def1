// The command loop, interim form: it reads keys (pushed-back keys first)
// and knows only `q`. Pending events are processed on each pass, so Ctrl-C
// with -K ends jorp. The full loop with its command tables replaces it.
#include "commands/command_loop.h"

#include <vector>

#include "core/keyboard.h"
#include "core/startup.h"

int horiz_shift = 0;

// Newest last: the key read next is at the back.
static std::vector<int> cl_pushed_back;

void push_back_key(int key) { cl_pushed_back.push_back(key); }

void push_back_keys(const char* text) {
    size_t n = 0;
    while (text[n]) n++;
    while (n > 0) push_back_key(static_cast<unsigned char>(text[--n]));
}

static int cl_next_key() {
    if (cl_pushed_back.empty()) return kbd_read_key();
    int key = cl_pushed_back.back();
    cl_pushed_back.pop_back();
    return key;
}

void command_loop() {
    for (;;) {
        process_events();
        if (exit_in_progress) quit_program(-1);
        if (cl_next_key() == 'q') quit_program(0);
    }
}
