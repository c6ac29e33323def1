#pragma once
// Writing a whole buffer to a descriptor, through short writes and
// interrupted calls.

#include <cstddef>

// Bytes written: count on success, fewer on failure with errno set (EIO
// when the descriptor took nothing).
long fd_write_all(int fd, const void* bytes, size_t count);
