#pragma once
// The oracle's verdict for the fuzz targets: a failed check prints what
// went wrong and aborts, which libFuzzer reports as a crash and the replay
// test as a failure.

#include <string>

// The message goes to the standard error that the process started with,
// even when the fuzzer has since silenced the target's own output.
[[noreturn]] void fuzz_fail(const std::string& message);

// The message is built only when the check fails: the fuzzer's speed is
// the number of inputs it gets through.
#define FUZZ_CHECK(ok, message)                                                                    \
    do {                                                                                           \
        if (!(ok)) fuzz_fail(message);                                                             \
    } while (0)

// The bytes as a C-style literal, for messages.
std::string fuzz_quote(const std::string& bytes);

// A path for a file named name in a directory of this process's own (in
// memory where the system has /dev/shm); the directory and the files named
// through here are removed at exit.
std::string fuzz_scratch_file(const std::string& name);
// Replaces the file at path with bytes.
void fuzz_write_file(const std::string& path, const std::string& bytes);
// The whole file at path ("" when it cannot be read).
std::string fuzz_read_file(const std::string& path);

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes taken from the front: settings first, then the text
// under test. Past the end every byte reads as 0.
class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int byte() { return size_ > 0 ? (size_--, *data_++) : 0; }
    // Up to count bytes, up to (and without) the byte stop when it comes first.
    std::string text(size_t count, int stop = -1) {
        size_t n = 0;
        while (n < size_ && n < count && data_[n] != stop)
            n++;
        std::string out(reinterpret_cast<const char*>(data_), n);
        size_t used = n < size_ && data_[n] == stop ? n + 1 : n;
        data_ += used;
        size_ -= used;
        return out;
    }
    std::string rest() { return text(size_); }
    size_t left() const { return size_; }

  private:
    const uint8_t* data_;
    size_t size_;
};
