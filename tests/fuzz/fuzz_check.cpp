// The fuzz targets' failure report. The descriptor is taken before main, so
// before libFuzzer's -close_fd_mask closes the target's standard error.
#include "fuzz/fuzz_check.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

// Taken during static initialization; if dup fails this is -1, and fuzz_fail falls back to
// descriptor 2.
static const int fuzz_report_fd = dup(2);

void fuzz_fail(const std::string& message) {
    std::string line = "fuzz oracle: " + message + "\n";
    int fd = fuzz_report_fd >= 0 ? fuzz_report_fd : 2;
    // The write's result is looked at only to satisfy the compiler; failed or not, the process
    // aborts.
    if (write(fd, line.data(), line.size()) < 0) std::abort();
    std::abort();
}

std::string fuzz_quote(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        // Printable bytes other than the quote and backslash go as they are; the rest become \xNN,
        // so a tab reads \x09 and a quote \x22.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out + "\"";
}

static std::string fuzz_dir;
static std::vector<std::string> fuzz_files;

static void fuzz_remove_scratch() {
    for (const std::string& f : fuzz_files)
        unlink(f.c_str());
    // The files go first because rmdir removes only an empty directory.
    rmdir(fuzz_dir.c_str());
}

std::string fuzz_scratch_file(const std::string& name) {
    if (fuzz_dir.empty()) {
        std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        dir += "/jorp-fuzz-XXXXXX";
        // mkdtemp fills in the six X's in place, hence the writable buffer.
        if (mkdtemp(dir.data()) == nullptr) fuzz_fail("cannot make a scratch directory");
        fuzz_dir = dir;
        // Registered once, with the directory's creation.
        std::atexit(fuzz_remove_scratch);
    }
    fuzz_files.push_back(fuzz_dir + "/" + name);
    return fuzz_files.back();
}

void fuzz_write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also fails here, since the stream is not good.
    FUZZ_CHECK(out.good(), "cannot write " + path);
}

std::string fuzz_read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from parsing as a function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
