#pragma once
// Long runs of bytes from one range of values (printable ASCII, say) are
// passed a stride at a time: sixteen bytes compared at once with the
// compilers' vector extension, which becomes the machine's vector
// instructions.

#include <cstddef>
#include <cstdint>
#include <cstring>

using ByteVec = unsigned char __attribute__((vector_size(16)));
constexpr size_t BYTE_STRIDE = 4 * sizeof(ByteVec);

// Whether the BYTE_STRIDE bytes at p all lie in [low, high].
inline bool byte_stride_within(const unsigned char* p, unsigned char low, unsigned char high) {
    ByteVec v[4];
    std::memcpy(v, p, sizeof v);
    unsigned char span = static_cast<unsigned char>(high - low);
    auto out = ((v[0] - low) > span) | ((v[1] - low) > span) | ((v[2] - low) > span) |
               ((v[3] - low) > span);
    uint64_t halves[2];
    std::memcpy(halves, &out, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

// How many bytes at the start of p[0, n) are printable ASCII (space to
// tilde): a stride at a time, then byte by byte.
inline size_t printable_ascii_prefix(const unsigned char* p, size_t n) {
    size_t i = 0;
    while (i + BYTE_STRIDE <= n && byte_stride_within(p + i, 0x20, 0x7e))
        i += BYTE_STRIDE;
    while (i < n && p[i] >= 0x20 && p[i] < 0x7f)
        i++;
    return i;
}
