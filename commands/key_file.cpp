// Key files. Placeholder until key files can be read: no file is ever read.
#include "commands/key_file.h"

int keyfile_read(const char*, int) {
    return 1;
}
