// Process entry: everything else starts in startup_main. The build names
// the installation prefix, where the system key files live, and the memory
// a pipe may take before its oldest blocks go to a temporary file.
#include "app/startup.h"
#include "input/buffer.h"

int main(int argc, char** argv) {
    in_set_spill_budget(int64_t{JORP_SPILL_BUDGET_MIB} << 20);
    startup_main(argc, argv, JORP_INSTALL_PREFIX);
}
