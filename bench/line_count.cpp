// Counting the lines of a whole file: the time ln_find takes for the end of
// the file given, with a cold line-number cache and the default buffers.
// With "-", standard input (a pipe) is first read to its end, every block
// kept as a pipe's are, and the count then runs over the cached blocks.
//   line_count FILE|-  ->  ["read_seconds S  "]"lines N  seconds S  MB/s R"
#include <chrono>
#include <cstdio>
#include <cstring>

#include "bench_input.h"
#include "display/line_numbers.h"
#include "input/buffer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: line_count FILE|-\n");
        return 2;
    }
    bool pipe = std::strcmp(argv[1], "-") == 0;
    FilePos length = bench_open_input(argv[1]);
    auto start = std::chrono::steady_clock::now();
    if (pipe) {
        if (in_seek_end() != 0) return 1;
        length = in_length();
        std::chrono::duration<double> read = std::chrono::steady_clock::now() - start;
        std::printf("read_seconds %.3f  ", read.count());
        start = std::chrono::steady_clock::now();
    }
    if (length == NO_POS) return 1;
    LineNo line = ln_find(length);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The end of a file that ends with a newline starts the line after the last.
    std::printf("lines %lld  seconds %.3f  MB/s %.0f\n", static_cast<long long>(line - 1),
                took.count(), static_cast<double>(length) / 1e6 / took.count());
    in_close();
    return 0;
}
