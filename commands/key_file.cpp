// Key files: a file's bytes read whole and kept for the rest of the run
// (its tables point into them), its sections added to the key tables, and
// the start-up search for the system and user files. The layout is
// key_format's; the entries are checked by keytab_add as they are added.
#include "commands/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/environment.h"
#include "base/process.h"
#include "commands/key_format.h"
#include "commands/key_tables.h"
#include "input/file_names.h"
#include "terminal/output.h"

struct KeyfileKind {
    unsigned char type;
    KeyTableList list;
    const char* warning;
};

static const KeyfileKind KEYFILE_KINDS[] = {
    {KEYFILE_COMMANDS, KEYTAB_COMMANDS, "Warning: some commands disabled"},
    {KEYFILE_EDITING, KEYTAB_EDIT, "Warning: some edit commands disabled"},
    {KEYFILE_VARIABLES, KEYTAB_USER_VARS,
     "Warning: environment variables from jorpkey file unavailable"},
};

// The bytes of every file read: never released, the tables point into them.
static std::vector<std::unique_ptr<unsigned char[]>> keyfile_buffers;

void keyfile_init() {
    keyfile_buffers.clear();
}

static void keyfile_add_table(unsigned char type, unsigned char* bytes, size_t length, int system) {
    for (const KeyfileKind& kind : KEYFILE_KINDS) {
        if (kind.type != type) continue;
        KeyTableList list = type == KEYFILE_VARIABLES && system ? KEYTAB_SYSTEM_VARS : kind.list;
        if (keytab_add(list, bytes, length) != 0) report_error(kind.warning);
        return;
    }
}

static int keyfile_add_sections(unsigned char* bytes, size_t size, int system) {
    KeyfileCursor cursor;
    if (!keyfile_sections(bytes, size, &cursor)) return -1;
    for (;;) {
        unsigned char type;
        unsigned char* start;
        size_t length;
        int found = keyfile_next_section(&cursor, &type, &start, &length);
        if (found <= 0) return found;
        keyfile_add_table(type, start, length, system);
    }
}

// The older form is one command table, which must end with its 0 byte
// (or the 0 before a last action byte).
static int keyfile_add_old(unsigned char* bytes, size_t size, int system) {
    if (bytes[size - 1] != 0 && bytes[size - 2] != 0) return -1;
    keyfile_add_table(KEYFILE_COMMANDS, bytes, size, system);
    return 0;
}

static bool keyfile_read_exactly(int fd, unsigned char* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = read(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Only a regular file of a sensible size: a FIFO or a device named as a
// key file must not hang or flood start-up.
static bool keyfile_slurp(int fd, std::unique_ptr<unsigned char[]>* bytes, size_t* size) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size <= 2 || static_cast<size_t>(st.st_size) > KEYFILE_SIZE_MAX) return false;
    *size = static_cast<size_t>(st.st_size);
    bytes->reset(new (std::nothrow) unsigned char[*size]);
    return *bytes && keyfile_read_exactly(fd, bytes->get(), *size);
}

int keyfile_read(const char* path, int system) {
    if (secure_mode) return 1;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 1;
    std::unique_ptr<unsigned char[]> buffer;
    size_t size = 0;
    bool whole = keyfile_slurp(fd, &buffer, &size);
    close(fd);
    if (!whole) return -1;
    unsigned char* bytes = buffer.get();
    keyfile_buffers.push_back(std::move(buffer));
    if (keyfile_has_magic(bytes, size)) return keyfile_add_sections(bytes, size, system);
    return keyfile_add_old(bytes, size, system);
}

void keyfile_try(const char* variable, const char* default_name, int system) {
    const char* value = variable ? env_var_value(variable) : nullptr;
    std::string path;
    if (value != nullptr && *value != 0) {
        path = value;
    } else if (system) {
        path = default_name;
    } else if (!find_home_file(default_name, &path)) {
        return;
    }
    if (keyfile_read(path.c_str(), system) == -1)
        report_error("Cannot use jorpkey file \"%s\"", {path.c_str()});
}

static std::string keyfile_first_existing(const std::string& first, const std::string& second) {
    return access(first.c_str(), F_OK) == 0 ? first : second;
}

void keyfile_startup(const char* prefix) {
    std::string bin = std::string(prefix) + "/bin/";
    std::string first = keyfile_first_existing(bin + ".sysjorp", bin + "_sysjorp");
    keyfile_try(nullptr, first.c_str(), 1);
    std::string second =
        keyfile_first_existing(std::string(prefix) + "/etc/sysjorp", "/etc/sysjorp");
    keyfile_try("JORPKEY_SYSTEM", second.c_str(), 1);
    keyfile_try("JORPKEY", ".jorp", 0);
}
