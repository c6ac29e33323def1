// The -R colour interpreter over arbitrary parameters: a refused sequence
// leaves the state as it was; an accepted one sets absolute values, so a
// second application changes nothing; and the state written back as jorp's
// own sequence fits its buffer and reads back as the same state.
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/terminal.h"
#include "terminal/sgr.h"

static std::string sgr_fuzz_show(const TermSgr& s) {
    return "{" + std::to_string(s.modes) + "," + std::to_string(s.fg) + "," + std::to_string(s.bg) +
           "}";
}

static void sgr_fuzz_apply(TermSgr* state, const std::string& params) {
    const TermSgr before = *state;
    if (sgr_apply(state, params.data(), params.size()) != 0) {
        FUZZ_CHECK(*state == before, "a refused " + fuzz_quote(params) + " changed the state");
        return;
    }
    TermSgr again = *state;
    FUZZ_CHECK(sgr_apply(&again, params.data(), params.size()) == 0 && again == *state,
               fuzz_quote(params) + " applied twice gives " + sgr_fuzz_show(again) + ", not " +
                   sgr_fuzz_show(*state));
    char buf[4 * TERM_SEQ_MAX];
    size_t n = term_sgr(buf, *state);
    std::string own(buf, n);
    FUZZ_CHECK(n <= TERM_SEQ_MAX && own.compare(0, 2, "\033[") == 0 && own.back() == 'm',
               "the state of " + fuzz_quote(params) + " is written as " + fuzz_quote(own));
    TermSgr read_back;
    FUZZ_CHECK(sgr_apply(&read_back, buf + 2, n - 3) == 0 && read_back == *state,
               fuzz_quote(own) + " reads back as " + sgr_fuzz_show(read_back) + ", not " +
                   sgr_fuzz_show(*state));
}

// Two parameter strings, cut at the first "m": the first from the default
// state, the second from where the first left it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    TermSgr state;
    sgr_fuzz_apply(&state, in.text(in.left(), 'm'));
    sgr_fuzz_apply(&state, in.rest());
    return 0;
}
