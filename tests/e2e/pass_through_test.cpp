// With standard output not a terminal, jorp copies its input like cat:
// every byte unchanged, messages only on the error stream.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>

#include "support/run_jorp.h"

namespace {

// Draws one Mersenne Twister value per byte and keeps its low eight bits, so a given seed always
// yields the same bytes and each test can pick its own seed.
std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen() & 0xff);
    return bytes;
}

} // namespace

TEST(PassThroughTest, FilesAreCopiedByteForByte) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases cover every byte value with a trailing run of NULs, a last line without a newline,
    // a file of zero bytes, and tab, CR, an escape sequence and a backspace, which must come out
    // as raw bytes, not rendered.
    const Case cases[] = {
        {"binary", random_bytes(300000, 1) + std::string(5000, '\0')},
        {"no-final-newline", "first line\nsecond line without newline"},
        {"empty", ""},
        {"text", "a\tb\r\n\x1b[1mbold\x1b[m\x08_\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JorpResult r = run_jorp(JorpRun{}.with_args({dir.write(c.name, c.bytes)}));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // EXPECT_TRUE rather than EXPECT_EQ, so a failure prints only the two sizes instead of
        // some 300 KB of binary.
        EXPECT_TRUE(r.out == c.bytes) << "copied " << r.out.size() << " of " << c.bytes.size();
    }
}

TEST(PassThroughTest, SeveralFilesFollowEachOtherInOrder) {
    TempDir dir;
    std::string a = dir.write("a", "alpha\n"), b = dir.write("b", "beta"),
                c = dir.write("c", "\0gamma\n");
    JorpResult r = run_jorp(JorpRun{}.with_args({a, b, c, a}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "alpha\nbeta\0gamma\n");
}

TEST(PassThroughTest, AFileThatCannotBeOpenedIsReportedAndTheOthersCopied) {
    TempDir dir;
    std::string a = dir.write("a", "alpha\n"), b = dir.write("b", "beta\n");
    std::string missing = dir.path() + "/missing";
    // The missing file sits between two good ones: the status becomes 1, yet both readable files
    // are still copied in order.
    JorpResult r = run_jorp(JorpRun{}.with_args({a, missing, b}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "alpha\nbeta\n");
    EXPECT_NE(r.err.find(missing + ": No such file or directory"), std::string::npos) << r.err;

    // With no file opened at all, nothing is written and the last name is still reported, so a
    // failed name does not stop the reports for the ones after it.
    JorpResult none = run_jorp(JorpRun{}.with_args({missing, dir.path() + "/also-missing"}));
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("also-missing: No such file or directory"), std::string::npos)
        << none.err;
}

TEST(PassThroughTest, StandardInputIsCopiedFromAPipe) {
    TempDir dir;
    std::string bytes = random_bytes(1 << 20, 2);
    std::string path = dir.write("data", bytes);
    // The 1 MiB of random bytes comes through a pipe from cat, so jorp reads a stream of unknown
    // length rather than a regular file.
    JorpResult r = run_jorp(JorpRun{}.with_stdin_command("cat '" + path + "'"));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == bytes) << "copied " << r.out.size() << " of " << bytes.size();
}

TEST(PassThroughTest, DashNamesStandardInputAmongFiles) {
    TempDir dir;
    std::string notes = dir.write("notes", "notes\n");
    // "-" among the names stands for standard input, read in its place, before notes.
    JorpResult r =
        run_jorp(JorpRun{}.with_args({"-", notes}).with_stdin_command("printf 'from stdin\\n'"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "from stdin\nnotes\n");
}

TEST(PassThroughTest, ALargeFileIsCopiedWhole) {
    TempDir dir;
    std::string chunk = random_bytes(1 << 20, 3);
    std::string path = dir.path() + "/big";
    {
        // One hundred writes of the same 1 MiB chunk make a 100 MiB file; the copy goes to a file,
        // and each chunk is compared at offset i times 1 MiB, so a lost or repeated chunk fails at
        // its position.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (int i = 0; i < 100; i++)
            ASSERT_EQ(write(fd, chunk.data(), chunk.size()), (ssize_t)chunk.size());
        close(fd);
    }
    std::string out = dir.path() + "/out";
    JorpResult r = run_jorp(JorpRun{}.with_args({path}).with_stdout_path(out));
    EXPECT_EQ(r.status, 0);
    std::string copied = read_file(out);
    ASSERT_EQ(copied.size(), 100u * chunk.size());
    for (size_t i = 0; i < 100; i++)
        ASSERT_TRUE(copied.compare(i * chunk.size(), chunk.size(), chunk) == 0) << "chunk " << i;
}

// A file past 4 GiB: positions are 64-bit, so its last bytes arrive where
// they belong. The copy goes into a pipe that only counts, to spare the disk.
// The file is made in a memory file system where there is one: that reads
// its hole as the one shared page of zeros, where a disk file system fills
// 5 GiB of page cache, which takes a minute on some machines.
TEST(PassThroughTest, TheLastBytesOfAFiveGibSparseFileArrive) {
    TempDir dir(access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp");
    ASSERT_FALSE(dir.path().empty());
    std::string path = dir.path() + "/sparse";
    const off_t size = 5LL << 30;
    const std::string tail = "the end of a very large file\n";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate grows the file to 5 GiB without writing data; the 29-byte tail is then written at
    // 5 GiB minus 29, so its last byte is the file's last byte.
    ASSERT_EQ(ftruncate(fd, size), 0);
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - (off_t)tail.size()),
              (ssize_t)tail.size());
    close(fd);
    // popen runs the command through /bin/sh with jorp's output on a pipe, so its standard output
    // is no terminal.
    FILE* copy = popen(("'" JORP_BINARY "' '" + path + "'").c_str(), "r");
    ASSERT_NE(copy, nullptr);
    std::string buffer(1 << 20, '\0'), last;
    long long total = 0;
    size_t n;
    // Only the final 29 bytes are kept: each read appends at most its last 29 bytes, then the
    // front is trimmed, so after a 1 MiB read last grows to 58 bytes and drops back to 29.
    while ((n = fread(buffer.data(), 1, buffer.size(), copy)) > 0) {
        total += (long long)n;
        size_t keep = std::min(n, tail.size());
        last += buffer.substr(n - keep, keep);
        if (last.size() > tail.size()) last.erase(0, last.size() - tail.size());
    }
    EXPECT_EQ(pclose(copy), 0);
    EXPECT_EQ(total, (long long)size);
    EXPECT_EQ(last, tail);
}

TEST(PassThroughTest, ThePreprocessorOutputIsCopied) {
    TempDir dir;
    std::string text = "compressed text\nsecond line\n";
    std::string plain = dir.write("x", text);
    // gzip replaces x with x.gz; -n leaves the name and time out of its header.
    ASSERT_EQ(system(("gzip -n '" + plain + "'").c_str()), 0);
    JorpResult r =
        run_jorp(JorpRun{}.with_args({plain + ".gz"}).with_env({"JORPOPEN=|gzip -dc %s"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, text);
}

TEST(PassThroughTest, NoFileAndATerminalOnStandardInputAsksForAName) {
    // No names and a terminal on standard input: nothing is copied, the message goes only to the
    // error stream, and the status stays 0.
    JorpResult r = run_jorp(JorpRun{}.with_stdin_terminal(true));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Missing filename (\"jorp --help\" for help)\n");
}

TEST(PassThroughTest, AWriteErrorIsReportedWithStatusOne) {
    TempDir dir;
    std::string a = dir.write("a", "some text\n");
    // Every write to /dev/full fails with ENOSPC, which must show on the error stream with status
    // 1.
    JorpResult r = run_jorp(JorpRun{}.with_args({a}).with_stdout_path("/dev/full"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}
