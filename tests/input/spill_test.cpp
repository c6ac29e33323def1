// A pipe past its memory budget: the oldest blocks go to an unlinked file
// in TMPDIR and come back on demand, every byte in its place; a block cut
// short by the pipe's end so far is completed later; the log file gets the
// spilled part; without a usable directory the pipe is kept in memory, and
// the user told once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "input/buffer.h"
#include "input/file_list.h"
#include "input/log_file.h"
#include "settings/option_table.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "support/spill_files.h"
#include "terminal/output.h"

namespace {

constexpr FilePos BS = IN_BLOCK_SIZE;
constexpr int BUDGET_BLOCKS = 4;

unsigned char byte_at(FilePos i) {
    return static_cast<unsigned char>(i * 131 + (i / BS) * 17 + 5);
}

std::string pattern(FilePos from, FilePos to) {
    std::string s;
    for (FilePos i = from; i < to; i++)
        s += static_cast<char>(byte_at(i));
    return s;
}

void write_all(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

class SpillTest : public ::testing::Test {
  protected:
    void SetUp() override {
        signal(SIGPIPE, SIG_IGN);
        reset_modules();
        opt_auto_buffers = 1;
        in_set_spill_budget(BUDGET_BLOCKS * BS);
        setenv("TMPDIR", tmp.path().c_str(), 1);
        ASSERT_EQ(pipe(fds), 0);
        cur_entry = filelist_insert("-", nullptr);
        in_attach(fds[0], IN_STDIN);
    }
    void TearDown() override {
        if (fds[1] >= 0) close(fds[1]);
        close(fds[0]);
    }

    // Writes bytes from..to of the pattern into the pipe from a thread
    // (the pipe may hold less), and reads the input up to there.
    void feed_and_read(FilePos from, FilePos to) {
        std::thread writer([this, from, to] { write_all(fds[1], pattern(from, to)); });
        EXPECT_EQ(in_seek(to - 1), 0);
        writer.join();
    }
    void end_of_pipe() {
        close(fds[1]);
        fds[1] = -1;
    }

    // Every byte of 0..size, forward from the start, then backward from the
    // end; the first one out of place is reported.
    void expect_every_byte(FilePos size) {
        ASSERT_EQ(in_seek(0), 0);
        for (FilePos i = 0; i < size; i++) {
            int c = in_forw_get();
            ASSERT_EQ(c, byte_at(i)) << "forward at " << i;
        }
        for (FilePos i = size - 1; i >= 0; i--) {
            int c = in_back_get();
            ASSERT_EQ(c, byte_at(i)) << "backward at " << i;
        }
        EXPECT_EQ(in_back_get(), END_OF_INPUT);
    }

    // Reads a pipe of size bytes to its end while the spill fails: the
    // user is told once why, and every byte stays reachable.
    void read_all_told_once(FilePos size, const std::string& why) {
        testing::internal::CaptureStderr();
        feed_and_read(0, size);
        end_of_pipe();
        ASSERT_EQ(in_seek_end(), 0);
        out_flush();
        std::string messages = testing::internal::GetCapturedStderr();
        const std::string told =
            "Cannot use a temporary file (" + why + "): the input is kept in memory";
        EXPECT_NE(messages.find(told), std::string::npos) << messages;
        EXPECT_EQ(messages.find(told), messages.rfind(told)) << messages;
        expect_every_byte(size);
    }

    TempDir tmp;
    int fds[2] = {-1, -1};
};

} // namespace

TEST_F(SpillTest, APipeFarPastTheBudgetKeepsEveryByteInBoundedMemory) {
    const FilePos size = 40 * BS + 123;
    feed_and_read(0, size);
    end_of_pipe();
    ASSERT_EQ(in_seek_end(), 0);
    EXPECT_EQ(in_length(), size);
    EXPECT_EQ(unlinked_files_open(getpid(), tmp.path()).size(), 1u);
    EXPECT_EQ(dir_entries(tmp.path()), 0) << "the file has no name";
    expect_every_byte(size);
    // Jumps back and forth, each a block that went to the file.
    for (FilePos pos : {FilePos{7}, 30 * BS + 5, 2 * BS - 1, size - 1, 17 * BS}) {
        ASSERT_EQ(in_seek(pos), 0);
        EXPECT_EQ(in_get(), byte_at(pos)) << pos;
    }
    EXPECT_LE(in_blocks_in_memory(), BUDGET_BLOCKS);
    // Past the budget the bytes went to the file without passing through
    // the cache, all but the last budget's worth before the target.
    EXPECT_GT(in_spliced_bytes(), 0);
    EXPECT_LE(in_spliced_bytes(), size - BUDGET_BLOCKS * BS);
}

// Bytes moved straight to the file stop where the target asks, inside a
// block: that block is completed by reading, in memory or after coming back
// from the file, and the pipe's last bytes end in the file mid-block.
TEST_F(SpillTest, BytesMovedToTheFileEndAndResumeInsideABlock) {
    const FilePos first = 30 * BS + 100, second = 61 * BS + 333, size = 90 * BS + 4321;
    feed_and_read(0, first);
    FilePos moved = in_spliced_bytes();
    EXPECT_GT(moved, 0);
    feed_and_read(first, second);
    EXPECT_GT(in_spliced_bytes(), moved);
    moved = in_spliced_bytes();
    std::thread writer([this, second, size] {
        write_all(fds[1], pattern(second, size));
        end_of_pipe();
    });
    ASSERT_EQ(in_seek_end(), 0);
    writer.join();
    EXPECT_EQ(in_length(), size);
    EXPECT_GT(in_spliced_bytes(), moved);
    expect_every_byte(size);
    EXPECT_LE(in_blocks_in_memory(), BUDGET_BLOCKS);
}

// The last block, cut short where the pipe had no more yet, leaves memory
// while the user looks at the start, and is completed when more comes.
TEST_F(SpillTest, ABlockCutShortIsCompletedAfterComingBack) {
    feed_and_read(0, 6 * BS + 100);
    ASSERT_EQ(in_seek(0), 0);
    for (FilePos pos = 0; pos < BUDGET_BLOCKS * BS; pos += BS) {
        ASSERT_EQ(in_seek(pos), 0);
        ASSERT_EQ(in_get(), byte_at(pos));
    }
    feed_and_read(6 * BS + 100, 9 * BS + 7);
    end_of_pipe();
    ASSERT_EQ(in_seek_end(), 0);
    expect_every_byte(9 * BS + 7);
}

TEST_F(SpillTest, ALogFileStartedLateGetsTheSpilledBlocks) {
    const FilePos size = 20 * BS + 9;
    feed_and_read(0, 12 * BS);
    std::string log_path = tmp.path() + "/log";
    log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    log_sync();
    feed_and_read(12 * BS, size);
    end_of_pipe();
    log_end();
    EXPECT_TRUE(read_file(log_path) == pattern(0, size)) << read_file(log_path).size();
}

TEST_F(SpillTest, WithoutATemporaryDirectoryThePipeStaysInMemoryAndTheUserIsToldOnce) {
    setenv("TMPDIR", (tmp.path() + "/missing").c_str(), 1);
    read_all_told_once(12 * BS + 1, tmp.path() + "/missing: No such file or directory");
    EXPECT_GT(in_blocks_in_memory(), BUDGET_BLOCKS);
}

// The file fills up part way (a size limit on what the process may write
// stands for a full file system): what was gathered for the failed write
// stays reachable in memory, the rest of the pipe too, and the user is told
// once.
TEST_F(SpillTest, ATemporaryFileThatFillsUpLosesNothing) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {5 * BS, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    read_all_told_once(90 * BS + 77, tmp.path() + ": File too large");
}
