// OS services: the percentages of the prompt and of percentage jumps, the
// end of a keyboard that reports end of file for ever, and the read that
// Ctrl-C breaks off.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "base/os_services.h"
#include "base/process.h"
#include "input/buffer.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"

namespace {

class OsServicesTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_modules(); }
};

// A pipe with nothing in it and its write end closed: every read is empty.
int ended_pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    close(fds[1]);
    return fds[0];
}

} // namespace

TEST_F(OsServicesTest, PercentOfRoundsHalvesUp) {
    struct Case {
        FilePos part, whole;
        int percent;
    };
    const Case cases[] = {
        {1, 3, 33},  {1, 2, 50},  {2, 3, 67},  {0, 7, 0},
        {7, 7, 100}, {1, 200, 1}, {1, 201, 0}, {FilePos{5} << 30, FilePos{10} << 30, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.part << "/" << c.whole);
        EXPECT_EQ(percent_of(c.part, c.whole), c.percent);
    }
}

TEST_F(OsServicesTest, PosAtPercentTakesFractionsInMillionthsOfAPercent) {
    struct Case {
        FilePos length;
        int percent;
        long fraction;
        FilePos pos;
    };
    const Case cases[] = {
        {1000, 50, 0, 500},      {1000, 0, 0, 0},
        {1000, 12, 500000, 125}, {1000, 0, 99, 0}, // under a millionth of the whole: the start
        {1000, 0, 50000, 1},                       // 0.0005 of 1000 = 0.5, rounded up
        {3, 33, 333333, 1},                        // 33.333333 percent of 3
        {1000, 100, 0, 1000},    {FilePos{6} << 30, 50, 0, FilePos{3} << 30}, // past 4 GiB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.percent << "." << c.fraction);
        EXPECT_EQ(pos_at_percent(c.length, c.percent, c.fraction), c.pos);
    }
}

// A keyboard that only ever reports end of file would spin the command loop:
// the 21st empty read in a row ends the program with status 1.
TEST_F(OsServicesTest, TwentyOneEmptyKeyboardReadsEndTheProgram) {
    EXPECT_EXIT(
        {
            keyboard_fd = ended_pipe();
            os_count_empty_reads_of(keyboard_fd);
            char byte;
            for (int i = 0; i < 20; i++)
                if (read_with_interrupt(keyboard_fd, &byte, 1) != 0) _exit(3);
            write(2, "twenty survived\n", 16);
            read_with_interrupt(keyboard_fd, &byte, 1);
            _exit(4);
        },
        testing::ExitedWithCode(1), "twenty survived");
}

// Only the keyboard is counted: files end for good and are read again, and
// a key in between starts the count afresh.
TEST_F(OsServicesTest, EmptyReadsOfFilesOrBetweenKeysDoNotEndTheProgram) {
    TempDir dir;
    int file = open(dir.write("empty", "").c_str(), O_RDONLY);
    char byte;
    for (int i = 0; i < 50; i++)
        ASSERT_EQ(read_with_interrupt(file, &byte, 1), 0);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    keyboard_fd = fds[0];
    os_count_empty_reads_of(keyboard_fd);
    int ended = ended_pipe();
    for (int round = 0; round < 3; round++) {
        ASSERT_EQ(write(fds[1], "k", 1), 1);
        ASSERT_EQ(read_with_interrupt(keyboard_fd, &byte, 1), 1);
        // Twenty empty reads: an ended pipe under the keyboard's number.
        int saved = dup(keyboard_fd);
        dup2(ended, keyboard_fd);
        for (int i = 0; i < 20; i++)
            ASSERT_EQ(read_with_interrupt(keyboard_fd, &byte, 1), 0);
        dup2(saved, keyboard_fd);
        close(saved);
    }
}

namespace {

std::atomic<int> handler_calls{0};

void interrupt_handler(int) {
    handler_calls++;
    pending_events = PENDING_INTERRUPT;
    read_break_off();
}

} // namespace

// Ctrl-C while a read waits: the read returns READ_INTERRUPTED, and once
// the interrupt is handled the next read works as usual.
TEST_F(OsServicesTest, AnInterruptBreaksOffABlockedReadAndTheNextReadWorks) {
    struct sigaction sa = {};
    sa.sa_handler = interrupt_handler;
    sa.sa_flags = SA_RESTART;
    ASSERT_EQ(sigaction(SIGINT, &sa, nullptr), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pthread_t reader = pthread_self();
    std::thread interrupter([reader] {
        while (!__atomic_load_n(&read_in_progress, __ATOMIC_SEQ_CST))
            std::this_thread::yield();
        pthread_kill(reader, SIGINT);
    });
    char byte = 0;
    long n = read_with_interrupt(fds[0], &byte, 1);
    interrupter.join();
    EXPECT_EQ(n, READ_INTERRUPTED);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(read_in_progress, 0);
    sigset_t blocked;
    sigprocmask(SIG_SETMASK, nullptr, &blocked);
    EXPECT_EQ(sigismember(&blocked, SIGINT), 0) << "the interrupt stays blocked after the jump";
    // Until the interrupt is handled, no read of data begins a wait.
    EXPECT_EQ(read_with_interrupt(fds[0], &byte, 1), READ_INTERRUPTED);
    pending_events = 0;

    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(read_with_interrupt(fds[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
    close(fds[1]);
    EXPECT_EQ(read_with_interrupt(fds[0], &byte, 1), 0);
}

TEST_F(OsServicesTest, ReadErrorsAreMinusOneWithErrno) {
    char byte;
    EXPECT_EQ(read_with_interrupt(-1, &byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
    errno = ENOENT;
    EXPECT_EQ(system_error_text("missing.txt"), "missing.txt: No such file or directory");
}
