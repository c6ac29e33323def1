// The keyboard over a pipe standing in for the terminal: special keys as
// 224 and a scan code (marked, unlike a typed 0xE0), a lone ESC after its
// wait, and Ctrl-C: the pending event, the bell byte, the broken-off read
// and -K.
#include "terminal/keyboard.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "base/os_services.h"
#include "base/process.h"
#include "display/scroll.h"
#include "settings/option_table.h"
#include "support/captured_fd.h"
#include "support/modules.h"
#include "terminal/console.h"
#include "terminal/output.h"
#include "terminal/repaint.h"

namespace {

// Each test reads keys from a fresh pipe whose read end is keyboard_fd. type() writes to the other
// end, so the bytes are already waiting when a key is read.
class KeyboardTest : public testing::Test {
  protected:
    void SetUp() override {
        reset_modules();
        ASSERT_EQ(pipe(fds_), 0);
        keyboard_fd = fds_[0];
        os_count_empty_reads_of(keyboard_fd); // as kbd_open does
    }
    void TearDown() override {
        close(fds_[0]);
        close(fds_[1]);
    }
    void type(const std::string& bytes) {
        ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    int fds_[2];
};

TEST_F(KeyboardTest, SpecialKeysAreMarked) {
    // Down arrow (ESC [ B), a UTF-8 character whose first byte is 0xE0, then Page Down (ESC [ 6
    // ~). Each key comes back as a marked 224 followed by an unmarked scan code (80, 81), while
    // the typed 0xE0 byte stays unmarked.
    type("\033[B\xe0\xa4\x85\033[6~");
    struct Expected {
        int key;
        int special;
    };
    const Expected keys[] = {{224, 1}, {80, 0}, {0xe0, 0}, {0xa4, 0}, {0x85, 0}, {224, 1}, {81, 0}};
    for (const Expected& e : keys) {
        EXPECT_EQ(kbd_read_key(), e.key);
        EXPECT_EQ(kbd_key_is_special(), e.special);
    }
}

TEST_F(KeyboardTest, NextKeyCarriesTheMarkThroughPushBack) {
    type("\033[A\xe0\xb8\x81");
    const int keys[] = {KEY_SPECIAL_LEAD, 72, 0xe0, 0xb8, 0x81};
    for (int key : keys)
        EXPECT_EQ(next_key(), key);
    // The keys are pushed back in reverse order, so next_key returns the lead before 72, as it did
    // the first time.
    push_back_key(72);
    push_back_key(KEY_SPECIAL_LEAD);
    EXPECT_EQ(next_key(), KEY_SPECIAL_LEAD);
    EXPECT_EQ(next_key(), 72);
}

TEST_F(KeyboardTest, LoneEscapeIsAKeyAfterItsWait) {
    // An ESC with nothing after it within the wait comes back as 27. An ESC followed by a byte
    // that starts no known sequence gives 27, then that byte.
    type("\033");
    EXPECT_EQ(kbd_read_key(), 27);
    type("\033v");
    EXPECT_EQ(kbd_read_key(), 27);
    EXPECT_EQ(kbd_read_key(), 'v');
}

TEST_F(KeyboardTest, InterruptSetsTheEventAndRingsTheBell) {
    CapturedFd screen(1);
    stdout_is_terminal = 1;
    signals_install(1);
    // raise delivers SIGINT to this thread before returning, so the handler's event and bell byte
    // can be checked on the next lines.
    raise(SIGINT);
    EXPECT_EQ(pending_events & PENDING_INTERRUPT, PENDING_INTERRUPT);
    EXPECT_EQ(screen.take(), "\a");
    process_events();
    EXPECT_EQ(pending_events, 0);
    EXPECT_EQ(screen.take(), "");
    // -Q: no bell byte from the handler; the flash comes with the event.
    opt_quiet = 2;
    raise(SIGINT);
    EXPECT_EQ(screen.take(), "");
    process_events();
    EXPECT_EQ(screen.take(), "\033[?5h\033[?5l");
    // The handlers are uninstalled so that later tests run without them.
    signals_install(0);
}

TEST_F(KeyboardTest, InterruptBreaksOffTheKeyRead) {
    signals_install(1);
    pthread_t reader = pthread_self();
    // The helper waits until read_in_progress shows that the main thread is inside the key read.
    // Only then does it send SIGINT to that thread, so the blocking read on the empty pipe is the
    // one broken off.
    std::thread interrupter([reader] {
        while (!__atomic_load_n(&read_in_progress, __ATOMIC_SEQ_CST))
            std::this_thread::yield();
        pthread_kill(reader, SIGINT);
    });
    EXPECT_EQ(kbd_read_key(), READ_INTERRUPTED);
    interrupter.join();
    // After a broken-off read, the next typed byte is read normally.
    type("q");
    EXPECT_EQ(kbd_read_key(), 'q');
    signals_install(0);
}

TEST_F(KeyboardTest, InterruptWithDashKEndsWithStatus2) {
    opt_quit_on_intr = 1;
    pending_events = PENDING_INTERRUPT;
    // EXPECT_EXIT runs process_events in a child process, so exiting with status 2 does not end
    // the test run.
    EXPECT_EXIT(process_events(), testing::ExitedWithCode(2), "");
}

TEST_F(KeyboardTest, ContinueAsksForARepaint) {
    pending_events = PENDING_REPAINT;
    // repaint_done clears any earlier request, so repaint_pending of 1 afterwards comes from
    // handling this event.
    repaint_done();
    process_events();
    EXPECT_EQ(repaint_pending, 1);
    EXPECT_EQ(pending_events, 0);
}

TEST_F(KeyboardTest, RawModeTwiceDoesNothing) {
    // erase_key is zeroed by hand to see whether kbd_raw_mode did its work. Leaving raw mode while
    // not in it, and entering it a second time, both leave it at 0.
    erase_key = 0;
    kbd_raw_mode(0);
    EXPECT_EQ(erase_key, 0);
    kbd_raw_mode(1);
    EXPECT_EQ(erase_key, 8);
    erase_key = 0;
    kbd_raw_mode(1);
    EXPECT_EQ(erase_key, 0);
}

} // namespace
