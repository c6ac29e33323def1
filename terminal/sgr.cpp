// The SGR interpreter of -R: parameters in, the terminal's drawing state
// out. Numbers and sub-parameters (the ":" forms) are read as xterm reads
// them; a sequence jorp cannot use changes nothing, and what it does not
// know (fonts, overline) it ignores, as a terminal does.
#include "terminal/sgr.h"

#include <vector>

#include "platform/terminal.h"

// Larger numbers only need to be known as too large.
constexpr int SGR_NUMBER_CAP = 100000;
// An empty parameter, which counts as 0 except in a colour.
constexpr int SGR_EMPTY = -1;

using SgrParam = std::vector<int>; // a number and its ":" sub-parameters

static const struct {
    int number;
    unsigned set;
    unsigned clear;
} SGR_MODES[] = {
    {1, TERM_BOLD, 0},
    {2, TERM_DIM, 0},
    {3, TERM_ITALIC, 0},
    {4, TERM_UNDERLINE, 0},
    {5, TERM_BLINK, 0},
    {6, TERM_BLINK, 0},
    {7, TERM_REVERSE, 0},
    {8, TERM_INVISIBLE, 0},
    {9, TERM_STRIKE, 0},
    {21, TERM_UNDERLINE, 0}, // double underline: underlined all the same
    {22, 0, TERM_BOLD | TERM_DIM},
    {23, 0, TERM_ITALIC},
    {24, 0, TERM_UNDERLINE},
    {25, 0, TERM_BLINK},
    {27, 0, TERM_REVERSE},
    {28, 0, TERM_INVISIBLE},
    {29, 0, TERM_STRIKE},
};

static int sgr_split(const char* p, size_t count, std::vector<SgrParam>* params) {
    params->assign(1, SgrParam(1, SGR_EMPTY));
    for (size_t i = 0; i < count; i++) {
        char c = p[i];
        if (c == ';') {
            params->push_back(SgrParam(1, SGR_EMPTY));
        } else if (c == ':') {
            params->back().push_back(SGR_EMPTY);
        } else if (c >= '0' && c <= '9') {
            int& n = params->back().back();
            if (n == SGR_EMPTY) n = 0;
            if (n < SGR_NUMBER_CAP) n = n * 10 + (c - '0');
        } else {
            return 1;
        }
    }
    return 0;
}

static int sgr_byte(int n) {
    return n >= 0 && n <= 255 ? n : -1;
}

// The colour of values[0..] after 38 or 48: "5;N" or "2;R;G;B" (sub-
// parameters may hold a colour space first, "2::R:G:B"). -2 when invalid;
// *used is the number of values taken.
static int sgr_color(const std::vector<int>& values, bool colon_form, size_t* used) {
    if (values.empty()) return -2;
    if (values[0] == 5 && values.size() >= 2) {
        *used = 2;
        int n = sgr_byte(values[1]);
        return n < 0 ? -2 : TERM_COLOR_256 | n;
    }
    if (values[0] != 2) return -2;
    size_t first = colon_form && values.size() >= 5 ? values.size() - 3 : 1;
    if (values.size() < first + 3) return -2;
    *used = first + 3;
    int r = sgr_byte(values[first]), g = sgr_byte(values[first + 1]),
        b = sgr_byte(values[first + 2]);
    if (r < 0 || g < 0 || b < 0) return -2;
    return TERM_COLOR_RGB | r << 16 | g << 8 | b;
}

static void sgr_simple(TermSgr* st, int n, const SgrParam& param) {
    // 4:0 ends underlining; 4:3 (curly) and the other styles start it.
    if (n == 4 && param.size() > 1 && param[1] == 0) n = 24;
    for (const auto& m : SGR_MODES) {
        if (m.number != n) continue;
        st->modes = (st->modes | m.set) & ~m.clear;
        return;
    }
    if (n == 0) {
        *st = TermSgr{};
    } else if (n >= 30 && n <= 37) {
        st->fg = term_pc_of_ansi(n - 30);
    } else if (n >= 90 && n <= 97) {
        st->fg = term_pc_of_ansi(n - 90) | 8;
    } else if (n >= 40 && n <= 47) {
        st->bg = term_pc_of_ansi(n - 40);
    } else if (n >= 100 && n <= 107) {
        st->bg = term_pc_of_ansi(n - 100) | 8;
    } else if (n == 39) {
        st->fg = TERM_DEFAULT_COLOR;
    } else if (n == 49) {
        st->bg = TERM_DEFAULT_COLOR;
    }
}

// An extended colour (38, 48, and 58, the underline colour, read only to
// be skipped) from param's sub-parameters or from the parameters after
// it. The index of the last parameter taken, or -1 when invalid.
static long sgr_extended(TermSgr* st, const std::vector<SgrParam>& params, size_t i) {
    const SgrParam& param = params[i];
    bool colon_form = param.size() > 1;
    std::vector<int> values;
    if (colon_form) {
        values.assign(param.begin() + 1, param.end());
    } else {
        for (size_t j = i + 1; j < params.size() && j <= i + 4; j++)
            values.push_back(params[j][0]);
    }
    size_t used = 0;
    int color = sgr_color(values, colon_form, &used);
    if (color == -2) return -1;
    if (param[0] == 38) st->fg = color;
    if (param[0] == 48) st->bg = color;
    return static_cast<long>(colon_form ? i : i + used);
}

int sgr_apply(TermSgr* state, const char* params, size_t count) {
    std::vector<SgrParam> list;
    if (sgr_split(params, count, &list) != 0) return 1;
    TermSgr st = *state;
    for (size_t i = 0; i < list.size(); i++) {
        int n = list[i][0] == SGR_EMPTY ? 0 : list[i][0];
        if (n == 38 || n == 48 || n == 58) {
            long last = sgr_extended(&st, list, i);
            if (last < 0) return 1;
            i = static_cast<size_t>(last);
        } else {
            sgr_simple(&st, n, list[i]);
        }
    }
    *state = st;
    return 0;
}
