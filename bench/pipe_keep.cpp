// The least that paging back over a pipe costs: reads standard input to
// its end into 8 KiB blocks and keeps every one, as jorp keeps a pipe's.
// The time to take fresh memory from the system varies widely between
// runs on some machines (virtual ones above all); this program pays it
// the same way, so paging.sh can set jorp's time for a pipe beside it.
//   pipe_keep < INPUT  ->  "bytes N"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main() {
    constexpr size_t BLOCK = 8192;
    long long total = 0;
    for (;;) {
        void* block = std::malloc(BLOCK);
        if (block == nullptr) return 1;
        ssize_t n = read(0, block, BLOCK);
        if (n <= 0) break;
        total += n;
    }
    std::printf("bytes %lld\n", total);
    return 0;
}
