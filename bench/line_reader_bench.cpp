// Reading a whole file through the line readers: raw lines (what search
// and line counting use) and assembled 80-column rows (what scrolling
// uses), forward from the start and backward from the end, each once over
// the file, with the default buffers. Reports bytes_per_second.
//   line_reader_bench [--short | FILE] [benchmark flags]
// Without FILE, a 1 GiB text file is made (once) in $TMPDIR: by default
// jorp-bench-1g.txt, lines of 0 to 139 bytes and one line in 64 of 1000 to
// 4000 bytes (four tenths of the bytes, each folded over 12 to 50 rows);
// with --short jorp-bench-1g-short.txt, only lines of 0 to 139 bytes.
// The *LongLine benchmarks read the rows of one 10 MiB line with tabs
// (jorp-bench-10m-line.txt, made once beside it), forward and backward.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_input.h"
#include "commands/command_loop.h"
#include "display/line_assembly.h"
#include "display/line_reader.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "text/charset.h"

static std::string bench_path;

// Lines from empty to a few thousand bytes, with tabs, as a log or source
// tree would hold them; the same bytes on every run.
static int bench_make_file(const std::string& path, long long size, bool with_long_lines) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return 1;
    unsigned long long state = 12345;
    std::string line;
    for (long long written = 0; written < size;) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        unsigned r = static_cast<unsigned>(state >> 33);
        size_t length = with_long_lines && r % 64 == 0 ? 1000 + r % 3000 : r % 140;
        line.clear();
        for (size_t i = 0; i < length; i++)
            line += (i % 23 == 7) ? '\t' : static_cast<char>('a' + (r + i * 7) % 26);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), f);
        written += static_cast<long long>(line.size());
    }
    return std::fclose(f) != 0;
}

static std::string bench_long_path;

static int bench_make_long_line(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return 1;
    std::string line;
    for (size_t i = 0; line.size() < (10u << 20); i++)
        line += (i % 23 == 7) ? '\t' : static_cast<char>('a' + i % 26);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
    return std::fclose(f) != 0;
}

static FilePos bench_open(const std::string& path) {
    return bench_open_input(path.c_str());
}

// Steps from one end of the file to the other, once, counting the steps.
template <typename Step>
static void bench_walk(benchmark::State& state, bool from_end, const char* counter, Step step) {
    FilePos length = bench_open(bench_path);
    for (auto _ : state) {
        int64_t steps = 0;
        for (FilePos pos = from_end ? length : 0; (pos = step(pos)) != NO_POS;)
            steps++;
        state.counters[counter] = static_cast<double>(steps);
    }
    state.SetBytesProcessed(state.iterations() * length);
}

static void BM_ForwardRaw(benchmark::State& state) {
    bench_walk(state, false, "lines",
               [](FilePos p) { return lr_forward_raw(p, nullptr, nullptr); });
}

static void BM_BackwardRaw(benchmark::State& state) {
    bench_walk(state, true, "lines",
               [](FilePos p) { return lr_backward_raw(p, nullptr, nullptr); });
}

static void BM_ForwardRows(benchmark::State& state) {
    bench_walk(state, false, "rows", lr_forward_row);
}

static void BM_BackwardRows(benchmark::State& state) {
    bench_walk(state, true, "rows", lr_backward_row);
}

static void BM_ForwardRowsLongLine(benchmark::State& state) {
    bench_path.swap(bench_long_path);
    BM_ForwardRows(state);
    bench_path.swap(bench_long_path);
}

static void BM_BackwardRowsLongLine(benchmark::State& state) {
    bench_path.swap(bench_long_path);
    BM_BackwardRows(state);
    bench_path.swap(bench_long_path);
}

BENCHMARK(BM_ForwardRaw)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackwardRaw)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ForwardRows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackwardRows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ForwardRowsLongLine)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackwardRowsLongLine)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bool short_lines = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    const char* tmp = std::getenv("TMPDIR");
    std::string bench_dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    bench_long_path = bench_dir + "/jorp-bench-10m-line.txt";
    struct stat long_st;
    if (stat(bench_long_path.c_str(), &long_st) != 0 &&
        bench_make_long_line(bench_long_path) != 0) {
        std::perror(bench_long_path.c_str());
        return 1;
    }
    if (argc > 1 && !short_lines) {
        bench_path = argv[1];
    } else {
        bench_path = bench_dir + (short_lines ? "/jorp-bench-1g-short.txt" : "/jorp-bench-1g.txt");
        struct stat st;
        if (stat(bench_path.c_str(), &st) != 0 &&
            bench_make_file(bench_path, 1LL << 30, !short_lines) != 0) {
            std::perror(bench_path.c_str());
            return 1;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
