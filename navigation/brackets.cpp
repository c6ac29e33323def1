// Bracket matching: finds the n-th bracket c on the top screen row (going
// forward) or the bottom text row (going backward), then counts nesting byte
// by byte through the buffered input, past the screen's edge, to its
// partner, and jumps so that the partner's line is shown. Positions are
// byte offsets of the current input; rows come from the position table.
#include "navigation/brackets.h"

#include "base/events.h"
#include "display/jump.h"
#include "display/position_table.h"
#include "input/buffer.h"
#include "terminal/output.h"

namespace {
struct BracketWords {
    const char* nothing;
    const char* no_bracket;
};
} // namespace

static const BracketWords BRACKET_TOP = {"Nothing in top line", "No bracket in top line"};
static const BracketWords BRACKET_BOTTOM = {"Nothing in bottom line", "No bracket in bottom line"};

// Leaves the input just after the n-th c of the line that starts at pos;
// false (reported) when there is no such line or no such bracket.
static bool bracket_find_in_line(FilePos pos, int c, int n, const BracketWords& words) {
    if (pos == NO_POS || in_seek(pos) != 0) {
        report_error(words.nothing);
        return false;
    }
    int seen = 0;
    for (int b = in_forw_get(); b != '\n' && b != END_OF_INPUT; b = in_forw_get()) {
        if (b == c && ++seen >= n) return true;
    }
    report_error(words.no_bracket);
    return false;
}

// Reads on from the input position until the partner that closes the
// bracket left behind; false when the input (or Ctrl-C) ends it first.
static bool bracket_scan(int c, int partner, int forward) {
    int (*next)() = forward ? in_forw_get : in_back_get;
    // Going back, the first step passes over the bracket itself.
    if (!forward) in_back_get();
    int depth = 0;
    for (int b = next(); b != END_OF_INPUT && !abort_pending(); b = next()) {
        if (b == c) {
            depth++;
        } else if (b == partner) {
            if (depth == 0) return true;
            depth--;
        }
    }
    return false;
}

void bracket_match(int c, int partner, int forward, int n) {
    FilePos line = pt_get(forward ? ROW_TOP : ROW_BOTTOM);
    if (!bracket_find_in_line(line, c, n, forward ? BRACKET_TOP : BRACKET_BOTTOM)) return;
    if (!bracket_scan(c, partner, forward)) {
        report_error("No matching bracket");
        return;
    }
    jp_jump_line_start(in_tell(), forward ? -1 : 1);
}
