// Line assembly on long input: the time to feed N bytes of one line, for
// sizes that double, so that growth with the square of the length shows.
//   bench/line_assembly.sh  ->  one line per case and size: "case MiB seconds MB/s"
// Cases: a plain line with -r (one row that keeps growing); an unfinished
// -R sequence (ESC "[" and digits, never ended); a coloured line with -R
// folded at 80 columns, each full row emptied with la_shift_all as the
// backward row reader does (the kept sequences pile up in the row); and a
// UTF-8 line of CJK and combining marks folded the same way.
#include <chrono>
#include <cstdio>
#include <string>

#include "commands/command_loop.h"
#include "display/line_assembly.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "text/charset.h"

struct BenchCase {
    const char* name;
    int raw;
    const char* charset;
    std::string head; // fed once
    std::string unit; // then repeated
};

static double la_bench_run(const BenchCase& c, size_t size) {
    opt_raw_control_chars = c.raw;
    cs_init();
    cs_select_named(c.charset, 1);
    la_init();
    auto start = std::chrono::steady_clock::now();
    la_begin_line();
    la_put_margin(0);
    size_t i = 0;
    for (; i < c.head.size(); ++i)
        la_append_byte(static_cast<unsigned char>(c.head[i]), 0);
    size_t k = 0;
    while (i < size) {
        int n = la_append_byte(static_cast<unsigned char>(c.unit[k]), 0);
        ++i;
        k = (k + 1) % c.unit.size();
        if (n > 0) {
            la_shift_all();
            i -= static_cast<size_t>(n);
            k = (k + c.unit.size() * 8 - static_cast<size_t>(n)) % c.unit.size();
        }
    }
    la_finish_line(1, 1);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

int main() {
    screen_width = 80;
    horiz_shift = 0;
    const BenchCase cases[] = {
        {"plain-r", 1, "ascii", "", "abcdefghij"},
        {"open-sequence-R", 2, "ascii", "\x1b[", "1234567890"},
        {"coloured-fold-R", 2, "ascii", "", "\x1b[31mabcdefgh"},
        {"cjk-fold-utf8", 0, "utf-8", "",
         "\xe4\xb8\xad"
         "e\xcc\x81"
         "x"},
    };
    for (const BenchCase& c : cases) {
        for (size_t mib : {1, 2, 4, 8, 10}) {
            double seconds = la_bench_run(c, mib << 20);
            std::printf("%-16s %3zu MiB  %7.3f s  %7.1f MB/s\n", c.name, mib, seconds,
                        static_cast<double>(mib << 20) / 1e6 / seconds);
        }
    }
    return 0;
}
