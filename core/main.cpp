// Process entry: everything else starts in startup_main.
#include "core/startup.h"

int main(int argc, char** argv) { startup_main(argc, argv); }
