// jorp as the end-to-end tests run it where they must know how the work was
// done, not only what it showed: at exit it writes its work counters, one
// "name value" a line, to the file that JORP_COUNTERS_FILE names.
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"
#include "display/line_reader.h"
#include "input/buffer.h"

static void write_counters() {
    const char* path = std::getenv("JORP_COUNTERS_FILE");
    if (path == nullptr) return;
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr) return;
    std::fprintf(f, "bytes_assembled %llu\n",
                 static_cast<unsigned long long>(lr_bytes_assembled()));
    std::fclose(f);
}

int main(int argc, char** argv) {
    in_set_spill_budget(int64_t{JORP_SPILL_BUDGET_MIB} << 20);
    std::atexit(write_counters);
    startup_main(argc, argv, JORP_INSTALL_PREFIX);
}
