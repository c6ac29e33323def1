// The key-file compiler (jorpkey's language) over arbitrary sources. A
// source it refuses gets at least one message, each "name:line: ..." with
// a line of the source; one it accepts gives a key file in the current
// form, its sections within the size a section can have, which jorp reads
// without a warning.
#include <string>
#include <vector>

#include "commands/key_compile.h"
#include "commands/key_file.h"
#include "commands/key_format.h"
#include "commands/key_tables.h"
#include "fuzz/fuzz_check.h"
#include "terminal/output.h"

static void key_compile_fuzz_errors(const std::string& source,
                                    const std::vector<std::string>& errors) {
    FUZZ_CHECK(!errors.empty(), "no message for refused " + fuzz_quote(source));
    size_t lines = 1;
    for (char c : source)
        lines += c == '\n';
    for (const std::string& e : errors) {
        size_t number = 0;
        size_t at = 4;
        while (at < e.size() && e[at] >= '0' && e[at] <= '9')
            number = number * 10 + static_cast<size_t>(e[at++] - '0');
        FUZZ_CHECK(e.compare(0, 4, "src:") == 0 && number >= 1 && number <= lines &&
                       e.compare(at, 2, ": ") == 0,
                   "message " + fuzz_quote(e) + " for " + fuzz_quote(source));
    }
}

static void key_compile_fuzz_file(const std::string& source, std::string file) {
    static const std::string path = fuzz_scratch_file("compiled");
    auto* bytes = reinterpret_cast<unsigned char*>(file.data());
    KeyfileCursor cursor;
    FUZZ_CHECK(keyfile_has_magic(bytes, file.size()) &&
                   keyfile_sections(bytes, file.size(), &cursor),
               "no key file from " + fuzz_quote(source));
    for (;;) {
        unsigned char type;
        unsigned char* start;
        size_t length = 0;
        int found = keyfile_next_section(&cursor, &type, &start, &length);
        FUZZ_CHECK(found >= 0 && length <= KEYFILE_SECTION_MAX,
                   "a broken section in the file from " + fuzz_quote(source));
        if (found == 0) break;
    }
    out_init();
    keytab_init();
    keyfile_init();
    fuzz_write_file(path, file);
    FUZZ_CHECK(keyfile_read(path.c_str(), 0) == 0 && error_count == 0,
               "jorp does not take the file compiled from " + fuzz_quote(source));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string source(reinterpret_cast<const char*>(data), size);
    std::string file;
    std::vector<std::string> errors;
    if (!keycomp_compile(source, "src", &file, &errors)) {
        key_compile_fuzz_errors(source, errors);
        return 0;
    }
    FUZZ_CHECK(errors.empty(), "messages for accepted " + fuzz_quote(source));
    key_compile_fuzz_file(source, file);
    return 0;
}
