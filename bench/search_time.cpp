// Search speed, in process, through the entry the command loop calls:
//   search_time FILE PATTERN         -> the time search_run takes to find
//                                       PATTERN forward from the start
//   search_time --screens FILE PATTERN -> with -g 2, the time to build a
//                                       screen of 23 rows (matches prepared
//                                       and every row assembled), scrolling
//                                       screen by screen, and for screens
//                                       whose matches are not prepared yet
// The file is read through the block cache with the default buffers.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "bench_input.h"
#include "display/line_reader.h"
#include "display/position_table.h"
#include "input/buffer.h"
#include "search/hilite.h"
#include "search/search.h"
#include "search/search_run.h"
#include "settings/option_table.h"
#include "terminal/console.h"

constexpr int SEARCH_TIME_ROWS = 23;
constexpr int SEARCH_TIME_SCREENS = 2000;

static double search_time_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

static int search_time_open(const char* path) {
    if (bench_open_input(path) == NO_POS) return 1;
    screen_height = SEARCH_TIME_ROWS + 1;
    pt_resize();
    return 0;
}

static int search_time_find(const char* pattern) {
    auto start = std::chrono::steady_clock::now();
    std::clock_t cpu_start = std::clock();
    int result = search_run(SEARCH_FORWARD | SEARCH_KEEP_POS, pattern, 1);
    double took = search_time_since(start);
    double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    std::printf("found %s  seconds %.3f (CPU %.3f)  MB/s %.0f\n", result == 0 ? "yes" : "no", took,
                cpu, static_cast<double>(in_length()) / 1e6 / took);
    return result != 0;
}

// Builds one screen from pos as a forward scroll does; the next screen's
// start.
static FilePos search_time_screen(FilePos pos) {
    for (int r = 0; r < SEARCH_TIME_ROWS && pos != NO_POS; r++)
        pos = lr_forward_row(pos);
    return pos;
}

static int search_time_screens(const char* pattern) {
    if (search_pattern_install(&search_pattern, pattern, SEARCH_FORWARD) != 0) return 1;
    opt_hilite_search = 2;
    FilePos pos = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < SEARCH_TIME_SCREENS && pos != NO_POS; i++)
        pos = search_time_screen(pos);
    double scrolling = search_time_since(start) / SEARCH_TIME_SCREENS;
    pos = 0;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < SEARCH_TIME_SCREENS && pos != NO_POS; i++) {
        hilite_list_clear();
        pos = search_time_screen(pos);
    }
    double fresh = search_time_since(start) / SEARCH_TIME_SCREENS;
    std::printf("-g 2, ms per screen of %d rows: scrolling %.3f, not prepared %.3f\n",
                SEARCH_TIME_ROWS, scrolling * 1e3, fresh * 1e3);
    return 0;
}

int main(int argc, char** argv) {
    bool screens = argc == 4 && std::strcmp(argv[1], "--screens") == 0;
    if (argc != 3 && !screens) {
        std::fprintf(stderr, "usage: search_time [--screens] FILE PATTERN\n");
        return 2;
    }
    if (search_time_open(argv[screens ? 2 : 1]) != 0) return 1;
    int result = screens ? search_time_screens(argv[3]) : search_time_find(argv[2]);
    in_close();
    return result;
}
