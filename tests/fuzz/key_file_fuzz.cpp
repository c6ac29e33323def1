// The key-file reader over arbitrary files. A file whose sections walk
// cleanly to the end section is exactly what keyfile_encode makes of those
// sections; the reader takes it or refuses it without harm; and looking a
// key up, or a variable, in the tables it added reads only inside them and
// gives an action code or a 0-terminated string.
#include <string>
#include <vector>

#include "commands/key_file.h"
#include "commands/key_format.h"
#include "commands/key_tables.h"
#include "fuzz/fuzz_check.h"
#include "terminal/output.h"

// The file's sections, when it has the current form and they walk cleanly
// to an end section that the trailer follows at once.
static bool key_file_fuzz_sections(std::string file, std::vector<KeyfileSection>* sections) {
    auto* bytes = reinterpret_cast<unsigned char*>(file.data());
    KeyfileCursor cursor;
    if (!keyfile_has_magic(bytes, file.size()) || !keyfile_sections(bytes, file.size(), &cursor))
        return false;
    for (;;) {
        unsigned char type;
        unsigned char* start;
        size_t length;
        int found = keyfile_next_section(&cursor, &type, &start, &length);
        if (found < 0) return false;
        if (found == 0) return cursor.next + 1 == cursor.end;
        sections->push_back({type, std::string(reinterpret_cast<char*>(start), length)});
    }
}

static void key_file_fuzz_lookups(const std::string& typed, const std::string& variable) {
    const unsigned char* string = nullptr;
    for (KeyTableList list : {KEYTAB_COMMANDS, KEYTAB_EDIT}) {
        int code =
            keytab_lookup(list, reinterpret_cast<const unsigned char*>(typed.c_str()), &string);
        FUZZ_CHECK(code >= 0 && code <= 255,
                   "lookup of " + fuzz_quote(typed) + " gives " + std::to_string(code));
        if (string != nullptr) (void)std::string(reinterpret_cast<const char*>(string));
    }
    for (const char* value :
         {keytab_user_var(variable.c_str()), keytab_system_var(variable.c_str())})
        if (value != nullptr) (void)std::string(value);
}

// A byte (bit 0: a system file), a key sequence and a variable name each
// ended by a NUL, then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_scratch_file("keys");
    FuzzInput in(data, size);
    int system = in.byte() & 1;
    std::string typed = in.text(16, 0);
    std::string variable = in.text(32, 0);
    std::string file = in.rest();

    std::vector<KeyfileSection> sections;
    bool clean = key_file_fuzz_sections(file, &sections);
    if (clean)
        FUZZ_CHECK(keyfile_encode(sections) == file,
                   "the sections of " + fuzz_quote(file) + " encode otherwise");

    out_init();
    keytab_init();
    keyfile_init();
    fuzz_write_file(path, file);
    int read = keyfile_read(path.c_str(), system);
    FUZZ_CHECK(read == 0 || read == -1,
               "reading " + fuzz_quote(file) + " gives " + std::to_string(read));
    if (clean) FUZZ_CHECK(read == 0, "a clean file " + fuzz_quote(file) + " is refused");
    key_file_fuzz_lookups(typed, variable);
    return 0;
}
