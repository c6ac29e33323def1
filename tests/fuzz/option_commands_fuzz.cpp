// The run-time option commands (-, --, -+, -!, _) over arbitrary options
// and values. They never end the program; a query changes nothing; -+ puts
// a value cell back to its default; a change of an option without a
// handler refused with a message leaves every option as it was; and every
// switch stays in a state of its kind.
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_options.h"
#include "terminal/output.h"

namespace {

// Changes that open or look for files (the log file, the tags file's
// names) are left to the end-to-end tests.
bool option_commands_excluded(const OptionSpec* o) {
    return o != nullptr && (o->handler == OH_LOG_FILE || o->handler == OH_LOG_FILE_FORCE ||
                            o->handler == OH_TAG_FILE);
}

// The option a typed name finds: one character is a letter, more a long name.
const OptionSpec* option_commands_find(const std::string& name, int* lower) {
    *lower = !name.empty() && name[0] >= 'a' && name[0] <= 'z';
    if (name.size() == 1) return opt_find_letter(static_cast<unsigned char>(name[0]));
    const char* cursor = name.c_str();
    int ambiguous = 0;
    return opt_find_long(&cursor, nullptr, &ambiguous);
}

void option_commands_step(int mode, const std::string& name, const std::string& value) {
    int lower = 0;
    const OptionSpec* o = option_commands_find(name, &lower);
    if (option_commands_excluded(o) && (mode & ~CHANGE_QUIET) != CHANGE_SHOW) return;
    std::string what =
        "mode " + std::to_string(mode) + " on " + fuzz_quote(name) + " with " + fuzz_quote(value);
    std::string before = fuzz_options_state();
    int errors = error_count;
    try {
        opt_change(o, lower, value.c_str(), mode);
    } catch (const FuzzExit& e) {
        fuzz_fail("exit " + std::to_string(e.status) + " at " + what);
    }
    std::string after = fuzz_options_state();
    int m = mode & ~CHANGE_QUIET;
    FUZZ_CHECK(m != CHANGE_SHOW || after == before, "a query changed the state: " + what);
    // Handlers may take a value with a warning (-D's extra characters), so
    // only a message about an option without one is a refusal.
    bool refused =
        (mode & CHANGE_QUIET) && error_count > errors && o != nullptr && o->handler == OH_NONE;
    FUZZ_CHECK(!refused || after == before, "a refused change changed the state: " + what);
    if (m == CHANGE_DEFAULT && !refused && o != nullptr && o->value != nullptr)
        FUZZ_CHECK(*o->value == o->default_value, "-+ does not give the default: " + what);
    const OptionSpec* wrong = fuzz_options_out_of_range();
    FUZZ_CHECK(wrong == nullptr, std::string("option ") + wrong->long_names[0] + " is " +
                                     std::to_string(*wrong->value) + " after " + what);
}

} // namespace

// The start-up options (up to a NUL), then commands: a mode byte, the
// option's name and the value, each ended by a NUL.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    fuzz_options_reset();
    try {
        opt_scan(in.text(in.left(), 0).c_str());
    } catch (const FuzzExit&) {
        return 0;
    }
    if (opt_pending()) return 0;
    // Empties the keys that start-up options push back, which the states
    // compared below would otherwise take one at a time.
    fuzz_options_state();
    while (in.left() > 0) {
        int mode = in.byte();
        mode = (mode & 3) | (mode & 4 ? CHANGE_QUIET : 0);
        std::string name = in.text(32, 0);
        std::string value = in.text(in.left(), 0);
        option_commands_step(mode, name, value);
    }
    return 0;
}
