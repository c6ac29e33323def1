// Process entry: everything else starts in startup_main.
#include "app/startup.h"

int main(int argc, char** argv) {
    startup_main(argc, argv);
}
