// Process entry: the build's settings handed over, then everything else
// starts in startup_main.
#include "app/startup.h"
#include "input/buffer.h"

int main(int argc, char** argv) {
    in_set_spill_budget(int64_t{JORP_SPILL_BUDGET_MIB} << 20);
    startup_main(argc, argv);
}
