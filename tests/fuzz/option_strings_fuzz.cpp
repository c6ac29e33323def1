// Option strings as the JORP variable and the command line give them, over
// arbitrary text. Parsing either ends the program with status 1 after a
// message (or with 0 for the version), or leaves every switch in a state
// of its kind; and the same strings parsed again from the start give the
// same state, so nothing of one run's parsing outlives the modules' init.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_options.h"
#include "terminal/output.h"

// The strings parsed; the program's exit status, or -1 when it went on.
static int option_strings_scan(const std::vector<std::string>& strings, std::string* state) {
    fuzz_options_reset();
    int status = -1;
    try {
        for (const std::string& s : strings)
            opt_scan(s.c_str());
    } catch (const FuzzExit& e) {
        status = e.status;
    }
    *state = fuzz_options_state();
    return status;
}

// Strings separated by NULs: the first the variable's value, the others
// arguments of the command line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::vector<std::string> strings;
    std::string all;
    while (in.left() > 0) {
        strings.push_back(in.text(in.left(), 0));
        all += fuzz_quote(strings.back()) + " ";
    }
    std::string state;
    int status = option_strings_scan(strings, &state);
    FUZZ_CHECK(status == -1 || status == 0 || (status == 1 && error_count > 0),
               "exit status " + std::to_string(status) + " after " + all);
    if (status == -1) {
        const OptionSpec* o = fuzz_options_out_of_range();
        FUZZ_CHECK(o == nullptr, std::string("option ") + o->long_names[0] + " is " +
                                     std::to_string(*o->value) + " after " + all);
    }
    std::string again;
    FUZZ_CHECK(option_strings_scan(strings, &again) == status && again == state,
               "parsing " + all + "again gives another state");
    return 0;
}
