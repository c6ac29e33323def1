#pragma once
// The layout of a key file, which jorpkey writes and jorp reads: the magic,
// sections of entries (a type byte, the length in two base-64 digits, low
// digit first, then the bytes), the end section and the trailer. A file
// without the magic is the older form: one command table, whole.

#include <cstddef>
#include <string>
#include <vector>

constexpr unsigned char KEYFILE_COMMANDS = 'c';
constexpr unsigned char KEYFILE_EDITING = 'e';
constexpr unsigned char KEYFILE_VARIABLES = 'v';
constexpr unsigned char KEYFILE_END = 'x';
// The most entry bytes a section can hold (two base-64 digits).
constexpr size_t KEYFILE_SECTION_MAX = 4095;
// The largest key file jorp reads: far past what anyone binds, and every
// key typed is looked up through all of it.
constexpr size_t KEYFILE_SIZE_MAX = 1 << 20;

struct KeyfileSection {
    unsigned char type;
    std::string bytes;
};

// The whole file for sections of at most KEYFILE_SECTION_MAX bytes each.
std::string keyfile_encode(const std::vector<KeyfileSection>& sections);

// Whether the bytes begin with the magic of the current form.
bool keyfile_has_magic(const unsigned char* bytes, size_t size);

// The sections of a file in the current form, walked one by one between
// the magic and the trailer.
struct KeyfileCursor {
    unsigned char* next;
    unsigned char* end;
};

// A cursor on the sections, or false when the file's trailer is wrong.
bool keyfile_sections(unsigned char* bytes, size_t size, KeyfileCursor* cursor);

// The next section: 1 with its type and bytes, 0 at the end section, -1
// when the file is broken (an unknown type, a length digit that is no
// base-64 digit, a section that runs past the trailer, no end section).
int keyfile_next_section(KeyfileCursor* cursor, unsigned char* type, unsigned char** bytes,
                         size_t* length);
