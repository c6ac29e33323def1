// The key-file layout in both directions: encoding sections into a file
// (jorpkey) and walking a file's sections (jorp's key-file reader). Only
// the layout lives here; the entries inside a section are the key tables'.
#include "commands/key_format.h"

#include <cstring>

static const unsigned char KEYFILE_MAGIC[] = {0, 'M', '+', 'G'};
static const unsigned char KEYFILE_TRAILER[] = {'E', 'n', 'd'};
// Lengths are written as two base-64 digits, low first: 100 bytes become 36 and 1 (36 + 64 × 1),
// and the largest is 63 + 64 × 63 = 4095.
constexpr size_t KEYFILE_DIGIT = 64;

static bool keyfile_is_section_type(unsigned char type) {
    return type == KEYFILE_COMMANDS || type == KEYFILE_EDITING || type == KEYFILE_VARIABLES;
}

std::string keyfile_encode(const std::vector<KeyfileSection>& sections) {
    std::string file(reinterpret_cast<const char*>(KEYFILE_MAGIC), sizeof KEYFILE_MAGIC);
    for (const KeyfileSection& s : sections) {
        file += static_cast<char>(s.type);
        // The caller keeps each section at or below KEYFILE_SECTION_MAX, so the high digit stays
        // under 64 and the reader accepts it.
        file += static_cast<char>(s.bytes.size() % KEYFILE_DIGIT);
        file += static_cast<char>(s.bytes.size() / KEYFILE_DIGIT);
        file += s.bytes;
    }
    file += static_cast<char>(KEYFILE_END);
    file.append(reinterpret_cast<const char*>(KEYFILE_TRAILER), sizeof KEYFILE_TRAILER);
    return file;
}

bool keyfile_has_magic(const unsigned char* bytes, size_t size) {
    return size >= sizeof KEYFILE_MAGIC &&
           std::memcmp(bytes, KEYFILE_MAGIC, sizeof KEYFILE_MAGIC) == 0;
}

bool keyfile_sections(unsigned char* bytes, size_t size, KeyfileCursor* cursor) {
    // The cursor's end is set before the trailer, so every later bounds check stops short of it.
    if (size < sizeof KEYFILE_MAGIC + sizeof KEYFILE_TRAILER) return false;
    unsigned char* trailer = bytes + size - sizeof KEYFILE_TRAILER;
    if (std::memcmp(trailer, KEYFILE_TRAILER, sizeof KEYFILE_TRAILER) != 0) return false;
    *cursor = KeyfileCursor{bytes + sizeof KEYFILE_MAGIC, trailer};
    return true;
}

int keyfile_next_section(KeyfileCursor* cursor, unsigned char* type, unsigned char** bytes,
                         size_t* length) {
    unsigned char* p = cursor->next;
    // Reaching the trailer without an end section counts as a broken file.
    if (p >= cursor->end) return -1;
    *type = *p++;
    if (*type == KEYFILE_END) return 0;
    if (!keyfile_is_section_type(*type) || cursor->end - p < 2) return -1;
    if (p[0] >= KEYFILE_DIGIT || p[1] >= KEYFILE_DIGIT) return -1;
    *length = p[0] + KEYFILE_DIGIT * p[1];
    p += 2;
    // A section claiming more bytes than remain before the trailer (say 100 with 80 left) rejects
    // the file.
    if (static_cast<size_t>(cursor->end - p) < *length) return -1;
    *bytes = p;
    // The cursor advances only after the whole section is known to fit.
    cursor->next = p + *length;
    return 1;
}
