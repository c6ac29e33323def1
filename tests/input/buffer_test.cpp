// The block cache: positions and bytes across block edges, the bounded set
// of blocks, pipes that can only go back as far as they are buffered, the
// help text, push-back, follow mode, the log writer and the pass-through
// copy.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "base/os_services.h"
#include "base/process.h"
#include "commands/help_text.h"
#include "commands/open_file.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "input/log_file.h"
#include "settings/option_table.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "terminal/repaint.h"

namespace {

constexpr FilePos BS = IN_BLOCK_SIZE;

// Every byte differs from its neighbours and from the same offset in other
// blocks, so a byte from the wrong place shows.
unsigned char byte_at(FilePos i) {
    return static_cast<unsigned char>(i * 131 + (i / BS) * 17 + 5);
}

std::string pattern(FilePos n) {
    std::string s(static_cast<size_t>(n), '\0');
    for (FilePos i = 0; i < n; i++)
        s[static_cast<size_t>(i)] = static_cast<char>(byte_at(i));
    return s;
}

void write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// A pipe whose write end a thread fills with the given bytes, then closes.
class PipeFeeder {
  public:
    explicit PipeFeeder(std::string bytes) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        read_fd = fds[0];
        writer_ = std::thread([fd = fds[1], b = std::move(bytes)] {
            write_all(fd, b);
            close(fd);
        });
    }
    ~PipeFeeder() { writer_.join(); }
    int read_fd = -1;

  private:
    std::thread writer_;
};

class BufferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        signal(SIGPIPE, SIG_IGN);
        reset_modules();
    }

    // Makes a new entry current and attaches fd to it.
    void attach(const std::string& name, int fd, int flags) {
        cur_entry = filelist_insert(name.c_str(), nullptr);
        in_attach(fd, flags);
    }

    void attach_file(const std::string& path) {
        attach(path, open(path.c_str(), O_RDONLY), IN_SEEKABLE);
    }

    std::string read_to_end() {
        std::string bytes;
        for (int c; (c = in_forw_get()) != END_OF_INPUT;)
            bytes += static_cast<char>(c);
        return bytes;
    }

    TempDir dir;
};

std::string captured_messages() {
    out_flush();
    return testing::internal::GetCapturedStderr();
}

} // namespace

TEST_F(BufferTest, BytesAndPositionsAcrossBlockEdgesOfAFile) {
    const FilePos size = 3 * BS + 100;
    attach_file(dir.write("f", pattern(size)));
    EXPECT_EQ(in_flags(), IN_SEEKABLE);
    EXPECT_EQ(in_length(), size);
    for (FilePos pos : {FilePos{0}, BS - 1, BS, 2 * BS - 1, 2 * BS, 3 * BS, size - 1}) {
        SCOPED_TRACE(pos);
        ASSERT_EQ(in_seek(pos), 0);
        EXPECT_EQ(in_tell(), pos);
        EXPECT_EQ(in_get(), byte_at(pos));
        EXPECT_EQ(in_tell(), pos);
    }
    // Forward over an edge, then back over it.
    ASSERT_EQ(in_seek(BS - 2), 0);
    for (FilePos i = BS - 2; i < BS + 2; i++)
        EXPECT_EQ(in_forw_get(), byte_at(i)) << i;
    EXPECT_EQ(in_tell(), BS + 2);
    for (FilePos i = BS + 1; i >= BS - 3; i--)
        EXPECT_EQ(in_back_get(), byte_at(i)) << i;
    EXPECT_EQ(in_tell(), BS - 3);
    // The ends: nothing before 0, nothing at the length, position unchanged.
    ASSERT_EQ(in_seek_first(), 0);
    EXPECT_EQ(in_back_get(), END_OF_INPUT);
    EXPECT_EQ(in_tell(), 0);
    ASSERT_EQ(in_seek_end(), 0);
    EXPECT_EQ(in_tell(), size);
    EXPECT_EQ(in_forw_get(), END_OF_INPUT);
    EXPECT_EQ(in_tell(), size);
    EXPECT_EQ(in_back_get(), byte_at(size - 1));
    // Out of range: refused, position unchanged.
    EXPECT_EQ(in_seek(size + 1), 1);
    EXPECT_EQ(in_seek(-1), 1);
    EXPECT_EQ(in_tell(), size - 1);
}

// Spans hand out whole runs of a block: they end at block edges, and
// together they are the input.
TEST_F(BufferTest, SpansWalkTheInputBlockByBlock) {
    const FilePos size = 2 * BS + 300;
    attach_file(dir.write("f", pattern(size)));
    ASSERT_EQ(in_seek(100), 0);
    std::string walked;
    const unsigned char* bytes;
    for (long n; (n = in_forw_span(&bytes)) != END_OF_INPUT;) {
        ASSERT_GT(n, 0);
        walked.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
        EXPECT_TRUE(in_tell() % BS == 0 || in_tell() == size) << in_tell();
    }
    EXPECT_TRUE(walked == pattern(size).substr(100));
    EXPECT_EQ(in_tell(), size);
}

// Eight blocks at most: after a pass over 20 blocks only the last eight are
// still in memory, so a change on disk shows in block 11 but not in 12.
TEST_F(BufferTest, ABigFileKeepsEightBlocksAndReadsTheRestAgain) {
    const FilePos size = 20 * BS;
    std::string path = dir.write("big", pattern(size));
    attach_file(path);
    EXPECT_EQ(read_to_end(), pattern(size));

    int fd = open(path.c_str(), O_WRONLY);
    std::string changed(static_cast<size_t>(size), 'X');
    ASSERT_EQ(pwrite(fd, changed.data(), changed.size(), 0), static_cast<ssize_t>(size));
    close(fd);

    struct Case {
        FilePos pos;
        int expected;
    };
    const Case cases[] = {{19 * BS + 7, byte_at(19 * BS + 7)},
                          {12 * BS, byte_at(12 * BS)},
                          {11 * BS + BS - 1, 'X'},
                          {0, 'X'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        ASSERT_EQ(in_seek(c.pos), 0);
        EXPECT_EQ(in_get(), c.expected);
    }
    // Backward over the whole file re-reads it from disk, block by block.
    ASSERT_EQ(in_seek(size), 0);
    FilePos n = 0;
    while (in_back_get() != END_OF_INPUT)
        n++;
    EXPECT_EQ(n, size);
}

// A pipe without -B keeps its last -b worth of blocks; what went before is
// gone for in_seek and in_back_get. With -B every block stays.
TEST_F(BufferTest, APipeGoesBackOnlyAsFarAsItIsBuffered) {
    const FilePos size = 20 * BS + 100; // blocks 0..20
    struct Case {
        int auto_buffers;
        int kilobytes;
        FilePos first_kept_block;
    };
    const Case cases[] = {{0, 64, 13}, {0, 8, 20}, {1, 64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "-B " << c.auto_buffers << " -b " << c.kilobytes);
        opt_auto_buffers = c.auto_buffers;
        in_set_max_blocks(c.kilobytes);
        PipeFeeder feeder(pattern(size));
        attach("pipe" + std::to_string(c.kilobytes) + std::to_string(c.auto_buffers),
               feeder.read_fd, 0);
        EXPECT_EQ(in_flags(), 0);
        EXPECT_EQ(in_length(), NO_POS);
        ASSERT_EQ(in_seek(5 * BS + 3), 0); // reads forward to get there
        EXPECT_EQ(in_get(), byte_at(5 * BS + 3));
        ASSERT_EQ(in_seek_end(), 0);
        EXPECT_EQ(in_tell(), size);
        EXPECT_EQ(in_length(), size);

        FilePos kept = c.first_kept_block * BS;
        ASSERT_EQ(in_seek(kept + 1), 0);
        EXPECT_EQ(in_get(), byte_at(kept + 1));
        EXPECT_EQ(in_back_get(), byte_at(kept));
        EXPECT_EQ(in_back_get(), END_OF_INPUT);
        EXPECT_EQ(in_tell(), kept);
        if (c.first_kept_block > 0) {
            EXPECT_EQ(in_seek(kept - 1), 1);
            EXPECT_EQ(in_seek_first(), 0);
            EXPECT_EQ(in_tell(), kept);
        }
        EXPECT_EQ(in_seek(size - 1), 0);
        EXPECT_EQ(in_get(), byte_at(size - 1));
        in_close();
    }
}

// A pipe read whole with -B keeps every block; finding an early one again
// must look at as many index entries with 2000 blocks kept as with 4.
TEST_F(BufferTest, FindingABlockCostsTheSameHoweverManyAreKept) {
    opt_auto_buffers = 1;
    long steps[2];
    const FilePos sizes[2] = {4 * BS, 2000 * BS};
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(sizes[i]);
        PipeFeeder feeder(pattern(sizes[i]));
        attach("pipe" + std::to_string(i), feeder.read_fd, 0);
        ASSERT_EQ(in_seek_end(), 0);
        long before = in_lookup_steps();
        for (FilePos pos : {BS + 1, 2 * BS + 2, FilePos{7}}) {
            ASSERT_EQ(in_seek(pos), 0);
            EXPECT_EQ(in_get(), byte_at(pos));
        }
        steps[i] = in_lookup_steps() - before;
        in_close();
    }
    EXPECT_GT(steps[0], 0);
    EXPECT_EQ(steps[1], steps[0]);
}

// Reading a file through its few blocks from end to end (as counting its
// lines does) leaves the index with the pages of the blocks still kept.
TEST_F(BufferTest, TheIndexKeepsOnlyThePagesOfKeptBlocks) {
    in_set_max_blocks(4 * BS / 1024);
    const FilePos size = 1200 * BS;
    attach_file(dir.write("f", pattern(size)));
    for (FilePos pos = 0; pos < size; pos += BS / 2) {
        ASSERT_EQ(in_seek(pos), 0);
        ASSERT_EQ(in_get(), byte_at(pos));
    }
    EXPECT_EQ(in_index_pages(), 1);
    ASSERT_EQ(in_seek(0), 0);
    EXPECT_EQ(in_get(), byte_at(0));
    EXPECT_EQ(in_index_pages(), 2);
    in_close();
}

// Empty as a regular file, yet it may have bytes (/proc): read to its end.
TEST_F(BufferTest, ASizeZeroFileIsReadAsAnUnsizedInput) {
    attach_file(dir.write("empty", ""));
    EXPECT_EQ(in_flags() & IN_SEEKABLE, 0);
    EXPECT_EQ(in_length(), NO_POS);
    EXPECT_EQ(in_get(), END_OF_INPUT);
    EXPECT_EQ(in_length(), 0);
    in_close();

    std::string expected;
    {
        int fd = open("/proc/version", O_RDONLY);
        char chunk[4096];
        for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
            expected.append(chunk, static_cast<size_t>(n));
        close(fd);
    }
    ASSERT_FALSE(expected.empty());
    attach_file("/proc/version");
    EXPECT_EQ(in_length(), NO_POS);
    ASSERT_EQ(in_seek_end(), 0);
    EXPECT_EQ(in_length(), static_cast<FilePos>(expected.size()));
    ASSERT_EQ(in_seek_first(), 0);
    EXPECT_EQ(read_to_end(), expected);
}

TEST_F(BufferTest, APushedBackByteComesFirstAndASecondOneIsAnOverrun) {
    PipeFeeder feeder("bc");
    testing::internal::CaptureStderr();
    ch_ungetchar(-1); // empty slot: silent
    ch_ungetchar('x');
    ch_ungetchar('a');
    std::string messages = captured_messages();
    EXPECT_EQ(messages, "ch_ungetchar overrun\n");
    EXPECT_EQ(error_count, 1);
    attach("-", feeder.read_fd, IN_STDIN);
    EXPECT_EQ(read_to_end(), "abc");
}

// A descriptor that cannot be read (a directory): reported once, and the
// input ends there, in follow mode too.
TEST_F(BufferTest, AReadErrorEndsTheInput) {
    attach(dir.path(), open(dir.path().c_str(), O_RDONLY), 0);
    follow_active = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(in_get(), END_OF_INPUT);
    std::string messages = captured_messages();
    follow_active = 0;
    EXPECT_EQ(messages, "read error\n");
    EXPECT_EQ(in_length(), 0);
}

TEST_F(BufferTest, TheHelpTextEndsAtItsLength) {
    attach(HELP_FILE_NAME, -1, IN_HELP);
    EXPECT_EQ(in_length(), help_text_length);
    EXPECT_EQ(read_to_end(), std::string(help_text, static_cast<size_t>(help_text_length)));
    EXPECT_EQ(in_tell(), help_text_length);
    ASSERT_EQ(in_seek(help_text_length), 0);
    EXPECT_EQ(in_get(), END_OF_INPUT);
    EXPECT_EQ(in_seek(help_text_length + 1), 1);
    EXPECT_EQ(in_back_get(), static_cast<unsigned char>(help_text[help_text_length - 1]));
    ASSERT_EQ(in_seek(0), 0);
    EXPECT_EQ(in_get(), static_cast<unsigned char>(help_text[0]));
}

// Standard input outlives a file switch with its buffers; a file's
// descriptor is closed with it.
TEST_F(BufferTest, ClosingKeepsStandardInputAndClosesFiles) {
    std::string path = dir.write("f", "file\n");
    int file_fd = open(path.c_str(), O_RDONLY);
    attach(path, file_fd, IN_SEEKABLE);
    FileEntry* file_entry = cur_entry;
    in_close();
    EXPECT_EQ(fcntl(file_fd, F_GETFD), -1);
    EXPECT_EQ(filelist_get_state(file_entry), nullptr);
    EXPECT_EQ(in_tell(), NO_POS);

    PipeFeeder feeder("standard input\n");
    attach("-", feeder.read_fd, IN_STDIN);
    FileEntry* stdin_entry = cur_entry;
    EXPECT_EQ(read_to_end(), "standard input\n");
    in_close();
    EXPECT_NE(fcntl(feeder.read_fd, F_GETFD), -1);
    EXPECT_NE(filelist_get_state(stdin_entry), nullptr);
    cur_entry = stdin_entry;
    in_attach(feeder.read_fd, IN_STDIN);
    ASSERT_EQ(in_seek(0), 0);
    EXPECT_EQ(read_to_end(), "standard input\n");
}

namespace {

int follow_file_fd = -1;
volatile sig_atomic_t timer_fired = 0;
volatile sig_atomic_t reads_when_fired = 0;

void append_on_timer(int) {
    write(follow_file_fd, "more\n", 5);
}

void interrupt_on_timer(int) {
    reads_when_fired = static_cast<sig_atomic_t>(in_read_count());
    timer_fired = 1;
    pending_events = PENDING_INTERRUPT;
}

void start_timer(void (*handler)(int), int milliseconds) {
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigaction(SIGALRM, &sa, nullptr);
    itimerval t = {};
    t.it_value.tv_sec = milliseconds / 1000;
    t.it_value.tv_usec = (milliseconds % 1000) * 1000;
    setitimer(ITIMER_REAL, &t, nullptr);
}

} // namespace

// Following, the end of the file is not final: the reader waits (once
// announcing it) until the file grows.
TEST_F(BufferTest, FollowModeWaitsForTheFileToGrow) {
    std::string path = dir.write("log", "line\n");
    attach_file(path);
    follow_file_fd = open(path.c_str(), O_WRONLY | O_APPEND);
    follow_active = 1;
    EXPECT_EQ(in_length(), NO_POS);
    ASSERT_EQ(in_seek(5), 0);
    testing::internal::CaptureStderr();
    start_timer(append_on_timer, 100);
    int c = in_get();
    std::string messages = captured_messages();
    EXPECT_EQ(c, 'm');
    follow_active = 0;
    EXPECT_EQ(in_length(), 10);
    EXPECT_EQ(read_to_end(), "more\n");
    EXPECT_NE(messages.find("Waiting for data"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("Waiting for data"), messages.rfind("Waiting for data")) << messages;
}

// An interrupt ends the wait with no read after it; until then the reads
// are paced (about one per 0.1 s), not a spin.
TEST_F(BufferTest, FollowModeWaitEndsAtAnInterruptWithoutSpinning) {
    attach_file(dir.write("log", "line\n"));
    follow_active = 1;
    ASSERT_EQ(in_seek(5), 0);
    testing::internal::CaptureStderr();
    long reads_before = in_read_count();
    start_timer(interrupt_on_timer, 400);
    EXPECT_EQ(in_get(), END_OF_INPUT);
    captured_messages();
    ASSERT_TRUE(timer_fired);
    EXPECT_EQ(in_read_count(), reads_when_fired) << "a read after the interrupt";
    EXPECT_LE(in_read_count() - reads_before, 10) << "the wait for data spins";
    EXPECT_EQ(in_tell(), 5);
}

// --follow-name: the name now denotes a new file, so the reader stops and
// asks for the file to be opened again.
TEST_F(BufferTest, FollowNameNoticesAReplacedFile) {
    std::string path = dir.write("log", "old\n");
    attach_file(path);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    opened_dev = static_cast<long>(st.st_dev);
    opened_ino = static_cast<long>(st.st_ino);
    std::string fresh = dir.write("log.new", "new\n");
    ASSERT_EQ(rename(fresh.c_str(), path.c_str()), 0);
    follow_active = 1;
    opt_follow_name = 1;
    ASSERT_EQ(in_seek(4), 0);
    EXPECT_EQ(in_get(), END_OF_INPUT);
    EXPECT_EQ(repaint_pending, 2);
}

namespace {

struct CopyCase {
    const char* name;
    std::string bytes;
    bool pipe;
    FilePos read_first; // bytes taken with in_forw_get before the copy
    FilePos start;      // position the copy starts from
    bool unget_first;   // the first byte read ahead and pushed back
};

} // namespace

TEST_F(BufferTest, CopyRestIsByteExact) {
    const CopyCase cases[] = {
        {"pipe from the start", pattern(5 * BS + 17), true, 0, 0, false},
        {"pipe partly buffered", pattern(5 * BS + 17), true, 2 * BS + 10, BS + 3, false},
        {"pipe with a pushed-back byte", pattern(3 * BS), true, 0, 0, true},
        {"file without final newline", "one\ntwo\nno newline", false, 0, 0, false},
        {"file partly buffered", pattern(4 * BS + 1), false, BS + 1, 100, false},
        {"empty file", "", false, 0, 0, false},
        {"empty pipe", "", true, 0, 0, false},
    };
    int n = 0;
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = "in" + std::to_string(++n);
        std::optional<PipeFeeder> feeder;
        if (c.pipe) {
            feeder.emplace(c.bytes);
            int fd = feeder->read_fd;
            if (c.unget_first) {
                char first;
                ASSERT_EQ(read(fd, &first, 1), 1);
                ch_ungetchar(static_cast<unsigned char>(first));
            }
            attach(name, fd, c.unget_first ? IN_PIPE : 0); // closed by in_close unless IN_PIPE
        } else {
            attach_file(dir.write(name, c.bytes));
        }
        for (FilePos i = 0; i < c.read_first; i++)
            ASSERT_NE(in_forw_get(), END_OF_INPUT);
        ASSERT_EQ(in_seek(c.start), 0);
        std::string out_path = dir.path() + "/" + name + ".out";
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(in_copy_rest(out), 0);
        close(out);
        std::string copied = read_file(out_path);
        EXPECT_TRUE(copied == c.bytes.substr(static_cast<size_t>(c.start)))
            << "copied " << copied.size() << " bytes of "
            << c.bytes.size() - static_cast<size_t>(c.start);
        EXPECT_EQ(in_tell(), static_cast<FilePos>(c.bytes.size()));
        in_close();
        if (c.unget_first) close(feeder->read_fd);
    }
}

TEST_F(BufferTest, CopyRestReportsAFailedWrite) {
    attach_file(dir.write("f", "some text\n"));
    int out = open("/dev/full", O_WRONLY);
    EXPECT_EQ(in_copy_rest(out), 1);
    EXPECT_EQ(errno, ENOSPC);
    close(out);
}

// A pipe far bigger than the cache passes through one buffer: the process
// does not grow by the size of what went through.
TEST_F(BufferTest, CopyRestOfABigPipeStaysInBoundedMemory) {
    const size_t chunk = 1 << 20, chunks = 96;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([fd = fds[1]] {
        std::string block(chunk, 'z');
        for (size_t i = 0; i < chunks; i++)
            write_all(fd, block);
        close(fd);
    });
    rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    attach("big pipe", fds[0], 0);
    int out = open("/dev/null", O_WRONLY);
    EXPECT_EQ(in_copy_rest(out), 0);
    close(out);
    writer.join();
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(in_tell(), static_cast<FilePos>(chunk * chunks));
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "KiB grown";
}

// Positions are 64-bit: a 5 GiB sparse file, its last bytes far past 4 GiB.
TEST_F(BufferTest, AFileBeyondFourGibIsReadAndCopiedAtItsEnd) {
    const FilePos size = FilePos{5} << 30;
    const std::string tail = "the end of a very large file\n";
    std::string path = dir.path() + "/sparse";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(ftruncate(fd, size), 0);
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - static_cast<FilePos>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    close(fd);
    attach_file(path);
    EXPECT_EQ(in_length(), size);
    ASSERT_EQ(in_seek_end(), 0);
    EXPECT_EQ(in_tell(), size);
    EXPECT_EQ(in_back_get(), '\n');
    const FilePos start = size - static_cast<FilePos>(tail.size()) - 3;
    ASSERT_EQ(in_seek(start), 0);
    EXPECT_EQ(in_forw_get(), 0);
    std::string out_path = dir.path() + "/out";
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(in_copy_rest(out), 0);
    close(out);
    EXPECT_EQ(read_file(out_path), std::string(2, '\0') + tail);
}

// A log file opened after part of a pipe was read gets that part from the
// cache (log_sync), the rest as it is read, and the remainder at its end.
TEST_F(BufferTest, TheLogFileGetsEveryByteOfAPipe) {
    const std::string bytes = pattern(5 * BS + 10);
    PipeFeeder feeder(bytes);
    attach("-", feeder.read_fd, IN_STDIN);
    for (int i = 0; i < 2 * BS + 5; i++)
        ASSERT_NE(in_forw_get(), END_OF_INPUT);
    std::string log_path = dir.path() + "/log";
    log_name = log_path;
    log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    testing::internal::CaptureStderr();
    log_sync();
    ASSERT_EQ(in_seek(3 * BS + 1), 0);
    log_end();
    std::string messages = captured_messages();
    EXPECT_EQ(log_fd, -1);
    EXPECT_EQ(log_name, "");
    EXPECT_TRUE(read_file(log_path) == bytes)
        << read_file(log_path).size() << " of " << bytes.size();
    EXPECT_NE(messages.find("Finishing logfile"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("incomplete"), std::string::npos) << messages;
    EXPECT_EQ(in_tell(), 3 * BS + 1);
}

TEST_F(BufferTest, BytesCopiedPastTheCacheStillReachTheLogFile) {
    const std::string bytes = pattern(40 * BS + 3);
    PipeFeeder feeder(bytes);
    attach("-", feeder.read_fd, IN_STDIN);
    for (int i = 0; i < 10; i++)
        ASSERT_NE(in_forw_get(), END_OF_INPUT);
    std::string log_path = dir.path() + "/log";
    log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    log_sync();
    int out = open("/dev/null", O_WRONLY);
    EXPECT_EQ(in_copy_rest(out), 0);
    close(out);
    log_end();
    EXPECT_TRUE(read_file(log_path) == bytes)
        << read_file(log_path).size() << " of " << bytes.size();
}

TEST_F(BufferTest, ALogFileStartedTooLateIsReportedIncomplete) {
    opt_auto_buffers = 0;
    in_set_max_blocks(8); // one block
    const std::string bytes = pattern(3 * BS);
    PipeFeeder feeder(bytes);
    attach("-", feeder.read_fd, IN_STDIN);
    ASSERT_EQ(in_seek(2 * BS + 1), 0);
    std::string log_path = dir.path() + "/log";
    log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    testing::internal::CaptureStderr();
    log_sync();
    log_end();
    std::string messages = captured_messages();
    EXPECT_EQ(messages.find("Warning: log file is incomplete"),
              messages.rfind("Warning: log file is incomplete"));
    EXPECT_NE(messages.find("Warning: log file is incomplete"), std::string::npos) << messages;
    EXPECT_TRUE(read_file(log_path) == bytes.substr(2 * BS));
}

#if !defined(__SANITIZE_ADDRESS__)
// No memory for a block: a block already held is reused (and -B switched
// off); with none held, the input reads as ended, reported once, and works
// again when memory is back. Run in a child whose address space is capped;
// everything that allocates is set up before the cap.
TEST_F(BufferTest, NoMemoryForABlockReusesOneOrEndsTheInput) {
    attach_file(dir.write("f", pattern(2 * BS)));
    FileEntry* file_entry = cur_entry;
    int file_fd = open(file_entry->name, O_RDONLY); // a stand-in: the state keeps its own
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    write_all(fds[1], pattern(3 * BS));
    close(fds[1]);
    attach("pipe", fds[0], 0);
    ASSERT_EQ(in_get(), byte_at(0));
    pid_t child = fork();
    if (child == 0) {
        testing::internal::CaptureStderr();
        rlimit limit = {0, 0};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur =
            std::stoul(read_file("/proc/self/statm")) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
            (1 << 20);
        setrlimit(RLIMIT_AS, &limit);
        void* hoard = nullptr;
        while (void* p = malloc(4096)) { // use up what the heap has left
            *static_cast<void**>(p) = hoard;
            hoard = p;
        }
        int ok = in_seek(BS) == 0 && in_get() == byte_at(BS) && opt_auto_buffers == 0;
        ok &= in_seek(0) == 1; // block 0 was given up for block 1
        cur_entry = file_entry;
        in_attach(file_fd, IN_SEEKABLE);
        ok &= in_get() == END_OF_INPUT && in_get() == END_OF_INPUT && in_tell() == 0;
        while (hoard) {
            void* next = *static_cast<void**>(hoard);
            free(hoard);
            hoard = next;
        }
        ok &= captured_messages() == "Cannot allocate memory\n";
        ok &= in_get() == byte_at(0) && in_seek(BS + 1) == 0 && in_get() == byte_at(BS + 1);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(file_fd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
#endif
