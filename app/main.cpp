// Process entry: everything else starts in startup_main. The build names
// the installation prefix, where the system key files live.
#include "app/startup.h"

int main(int argc, char** argv) {
    startup_main(argc, argv, JORP_INSTALL_PREFIX);
}
