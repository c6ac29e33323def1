// Scrolling and jumps in process, with the option cells set directly: when
// a move scrolls and when it repaints (-y, -h, -c, -C), "...skipping...",
// the tilde rows above the first line, where a jump puts its target, the
// end, the bell and the messages. What reaches descriptor 1 is fed to a
// terminal emulator, whose rows the tests read.
#include <fcntl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/os_services.h"
#include "base/process.h"
#include "commands/command_loop.h"
#include "display/jump.h"
#include "display/line_assembly.h"
#include "display/line_numbers.h"
#include "display/line_reader.h"
#include "display/position_table.h"
#include "display/scroll.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "options/option_handlers.h"
#include "search/search.h"
#include "settings/option_table.h"
#include "support/captured_fd.h"
#include "support/emulated_screen.h"
#include "support/modules.h"
#include "support/run_jorp.h"
#include "terminal/console.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"
#include "terminal/repaint.h"
#include "text/charset.h"

namespace {

constexpr int ROWS = 12; // 11 text rows and the prompt row
constexpr int COLS = 80;

std::vector<std::string> lines(int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; i++)
        out.push_back("line " + std::to_string(i));
    return out;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

class ScrollTest : public ::testing::Test {
  protected:
    void SetUp() override { fresh(); }
    void TearDown() override {
        in_close();
        while (FileEntry* e = filelist_next(nullptr))
            filelist_remove(e);
        screen_.reset();
    }

    // Every module and the terminal as at start, on the 100-line file; the
    // table-driven tests start each case with it.
    void fresh() {
        if (screen_ != nullptr) TearDown();
        screen_ = std::make_unique<EmulatedScreen>(ROWS, COLS);
        std::string text;
        for (const std::string& l : lines(1, 100))
            text += l + "\n";
        open_text(text);
    }

    void open_text(const std::string& text) {
        in_close();
        std::string path = dir_.write("f" + std::to_string(files_++), text);
        cur_entry = filelist_insert(path.c_str(), nullptr);
        in_attach(open(path.c_str(), O_RDONLY), IN_SEEKABLE);
        pt_clear();
    }

    std::string output() { return screen_->output(); }
    std::vector<std::string> rows() { return screen_->rows(); }

    // What the command loop does before a command: the bottom row cleared.
    void before_command() {
        con_lower_left();
        con_clear_eol();
        output();
    }

    void first_screen() {
        jp_jump_to(0, 1);
        output();
    }

    TempDir dir_;
    int files_ = 0;
    std::unique_ptr<EmulatedScreen> screen_;
};

} // namespace

TEST_F(ScrollTest, FirstScreenNeverSkips) {
    jp_jump_to(0, 1);
    std::string bytes = output();
    EXPECT_EQ(count_of(bytes, "...skipping..."), 0u);
    EXPECT_EQ(rows(), lines(1, 11));
    EXPECT_FALSE(sc_end_shown());
}

TEST_F(ScrollTest, ForwardScrollsOrRepaints) {
    struct Case {
        const char* name;
        int forw_limit; // -y
        int clear;      // -c 1, -C 2
        int n;
        bool skipping; // repainted without -c
        bool cleared;  // painted from the top
    };
    const Case cases[] = {
        {"5 rows scroll", -1, 0, 5, false, false},
        {"-y3: 5 rows repaint", 3, 0, 5, true, false},
        {"-y3: 3 rows scroll", 3, 0, 3, false, false},
        {"-y3: a screenful still scrolls", 3, 0, ROWS - 1, false, false},
        {"-c: a screenful paints from the top", -1, 1, ROWS - 1, false, true},
        {"-C: a screenful paints from the top", -1, 2, ROWS - 1, false, true},
        {"-c: 3 rows scroll", -1, 1, 3, false, false},
        {"-c -y3: 5 rows repaint from the top", 3, 1, 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        first_screen();
        opt_max_forw_scroll = c.forw_limit;
        opt_clear_screen = c.clear;
        before_command();
        sc_forward(c.n, 0, 0);
        std::string bytes = output();
        EXPECT_EQ(count_of(bytes, "...skipping..."), c.skipping ? 1u : 0u);
        EXPECT_EQ(count_of(bytes, "\033[2J") > 0, c.cleared);
        EXPECT_EQ(rows(), lines(1 + c.n, 11 + c.n));
        EXPECT_EQ(count_of(bytes, "\a"), 0u);
    }
}

TEST_F(ScrollTest, BackwardScrollsOrRepaints) {
    struct Case {
        const char* name;
        int back_limit; // -h
        int clear;
        int n;
        bool repaint;
    };
    const Case cases[] = {
        {"3 rows scroll", -1, 0, 3, false},
        {"-h2: 3 rows repaint", 2, 0, 3, true},
        {"-h2: 2 rows scroll", 2, 0, 2, false},
        {"-c: up to a screenful less one scrolls", -1, 1, ROWS - 2, false},
        {"-c: a screenful repaints", -1, 1, ROWS - 1, true},
        {"40 rows scroll one by one", -1, 0, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        first_screen();
        jp_jump_line(50);
        output();
        opt_max_back_scroll = c.back_limit;
        opt_clear_screen = c.clear;
        before_command();
        sc_backward(c.n, 0, 0);
        std::string bytes = output();
        EXPECT_EQ(count_of(bytes, "\033[L"), c.repaint ? 0u : static_cast<size_t>(c.n));
        EXPECT_EQ(rows(), lines(50 - c.n, 60 - c.n));
    }
}

TEST_F(ScrollTest, BellAtEitherEndOnly) {
    first_screen();
    before_command();
    sc_backward(1, 0, 0);
    EXPECT_EQ(count_of(output(), "\a"), 1u) << "before the start";
    jp_jump_end();
    output();
    EXPECT_TRUE(sc_end_shown());
    EXPECT_FALSE(sc_all_shown());
    before_command();
    sc_forward(ROWS - 1, 0, 1);
    std::string bytes = output();
    EXPECT_EQ(count_of(bytes, "\a"), 1u) << "after the end";
    EXPECT_EQ(rows(), lines(90, 100));
    opt_quiet = 1; // -q: the screen flashes instead
    sc_forward(1, 0, 0);
    bytes = output();
    EXPECT_EQ(count_of(bytes, "\a"), 0u);
    EXPECT_GT(count_of(bytes, "\033[?5h"), 0u);
}

TEST_F(ScrollTest, ForcedForwardGoesPastTheEndUntilOneLineIsLeft) {
    jp_jump_end();
    output();
    before_command();
    sc_forward(5, 1, 0);
    std::vector<std::string> want = lines(95, 100);
    want.resize(ROWS - 1, "~");
    EXPECT_EQ(rows(), want);
    before_command();
    sc_forward(100, 1, 0);
    want = {"line 100"};
    want.resize(ROWS - 1, "~");
    EXPECT_EQ(rows(), want);
}

TEST_F(ScrollTest, ShortFileLeavesItsTildesToTheNextPaint) {
    open_text("one\ntwo\nthree\n");
    jp_jump_to(0, 1);
    EXPECT_EQ(count_of(output(), "~"), 0u);
    EXPECT_EQ(deferred_repaint, 1);
    EXPECT_TRUE(sc_all_shown());
    before_command();
    sc_run_deferred();
    std::vector<std::string> want = {"one", "two", "three"};
    want.resize(ROWS - 1, "~");
    EXPECT_EQ(rows(), want);
    EXPECT_EQ(deferred_repaint, 0);
}

TEST_F(ScrollTest, JumpsPutTheTargetOnItsRow) {
    struct Case {
        const char* name;
        int from_line;  // the top row before the jump
        int target_row; // -j
        LineNo line;
        int top;         // the top row's line afterwards (0: empty rows first)
        size_t inserted; // rows inserted at the top
        bool skipping;
    };
    const Case cases[] = {
        {"on the screen: scroll forward", 1, 1, 5, 5, 0, false},
        {"on the screen: scroll back", 20, 5, 22, 18, 2, false},
        {"just below the bottom, to the middle", 1, 6, 12, 7, 0, false},
        {"far below", 1, 1, 60, 60, 0, true},
        {"less than a screen above", 20, 1, 15, 15, 5, false},
        {"far above", 60, 1, 5, 5, ROWS - 1, false},
        {"to the last row", 1, -1, 50, 40, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        first_screen();
        jp_jump_line(c.from_line);
        output();
        jump_target_line = c.target_row;
        before_command();
        jp_jump_line(c.line);
        std::string bytes = output();
        EXPECT_EQ(rows(), lines(c.top, c.top + ROWS - 2));
        EXPECT_EQ(count_of(bytes, "\033[L"), c.inserted);
        EXPECT_EQ(count_of(bytes, "...skipping..."), c.skipping ? 1u : 0u);
    }
}

TEST_F(ScrollTest, JumpNearTheStartLeavesEmptyRowsAbove) {
    first_screen();
    jp_jump_line(40);
    jump_target_line = 10;
    before_command();
    jp_jump_line(3);
    std::vector<std::string> want(7, "~");
    for (const std::string& l : lines(1, 4))
        want.push_back(l);
    EXPECT_EQ(rows(), want);
    ScreenAnchor anchor;
    pt_anchor(&anchor);
    EXPECT_EQ(anchor.pos, 0);
    EXPECT_EQ(anchor.row, 8);
}

TEST_F(ScrollTest, EndFillsTheScreenExactly) {
    first_screen();
    before_command();
    jp_jump_end();
    std::string bytes = output();
    EXPECT_EQ(rows(), lines(90, 100));
    EXPECT_EQ(count_of(bytes, "...skipping..."), 1u) << "painted once, no repaint after";
    EXPECT_EQ(pt_get(ROW_AFTER_BOTTOM), in_length());
    EXPECT_EQ(ln_of_row(ROW_BOTTOM), 100);
}

TEST_F(ScrollTest, RepaintKeepsTheTopRow) {
    first_screen();
    jp_jump_line(33);
    before_command();
    jp_repaint();
    EXPECT_EQ(rows(), lines(33, 43));
    opt_clear_screen = 1;
    jp_repaint();
    EXPECT_GT(count_of(output(), "\033[2J"), 0u);
    EXPECT_EQ(rows(), lines(33, 43));
}

TEST_F(ScrollTest, FailedJumpsReportAndLeaveTheScreen) {
    first_screen();
    // Before the display starts, messages go to the error stream and do
    // not wait for a key.
    display_started = 0;
    stdout_is_terminal = 0;
    CapturedFd errors(2);
    struct Case {
        void (*jump)();
        const char* message;
    };
    const Case cases[] = {
        {[] { jp_jump_line(102); }, "Cannot seek to line number 102\n"},
        {[] { jp_jump_to(5000, 1); }, "Cannot seek to that file position\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        c.jump();
        out_flush();
        EXPECT_EQ(errors.take(), c.message);
        EXPECT_EQ(pt_get(ROW_TOP), 0);
    }
    display_started = 1;
    stdout_is_terminal = 1;
    jp_jump_line(101); // just after the last line: the end, at the top
    out_flush();
    EXPECT_EQ(errors.take(), "");
    EXPECT_EQ(pt_get(ROW_TOP), in_length());
    output();
}

TEST_F(ScrollTest, PrepareDisplayPaintsFirstScreenThenRepaintsWhenAsked) {
    initial_anchor = ScreenAnchor{NO_POS, 0};
    prepare_display();
    EXPECT_EQ(rows(), lines(1, 11));
    before_command();
    sc_forward(3, 0, 0);
    output();
    prepare_display();
    EXPECT_EQ(output(), "") << "nothing to do";
    repaint_request(1);
    prepare_display();
    std::string bytes = output();
    EXPECT_GT(count_of(bytes, "\033[2J"), 0u) << "a repaint paints from the top";
    EXPECT_EQ(rows(), lines(4, 14));
    EXPECT_EQ(repaint_pending, 0);
    EXPECT_EQ(opt_clear_screen, 0) << "-c is only forced for the repaint";
}

TEST_F(ScrollTest, FirstScreenStartsAtTheSavedAnchor) {
    initial_anchor = ScreenAnchor{ln_find_pos(51), 3};
    prepare_display();
    EXPECT_EQ(rows(), lines(49, 59));
    EXPECT_EQ(pt_get(2), initial_anchor.pos);
}

TEST_F(ScrollTest, PercentGoesToTheLineHoldingThatByte) {
    first_screen();
    before_command();
    jp_jump_percent(50, 0);
    LineNo middle = ln_find(in_length() / 2);
    EXPECT_EQ(rows(), lines(static_cast<int>(middle), static_cast<int>(middle) + ROWS - 2));
    jp_jump_percent(100, 0); // the last byte: the last line, at the top
    EXPECT_EQ(rows()[0], "line 100");
}

// Pipes: the length is known only once read to the end. The display is not
// started here, so that messages do not wait for a key; rows and messages
// all go to the error stream, and the position table tells where the
// screen went.
class ScrollPipeTest : public ScrollTest {
  protected:
    void open_pipe(int auto_buffers) {
        std::string text;
        for (const std::string& l : lines(1, 20000))
            text += l + "\n";
        pipe_ = popen(("cat " + dir_.write("p", text)).c_str(), "r");
        ASSERT_NE(pipe_, nullptr);
        opt_auto_buffers = auto_buffers;
        in_set_max_blocks(64);
        in_close();
        cur_entry = filelist_insert("pipe", nullptr);
        // As the output of a preprocessor: closing frees its buffers, and
        // pclose closes the descriptor.
        in_attach(fileno(pipe_), IN_PIPE);
        display_started = 0;
        stdout_is_terminal = 0;
        jp_jump_to(0, 1);
        said();
    }
    void TearDown() override {
        ScrollTest::TearDown();
        if (pipe_ != nullptr) pclose(pipe_);
    }
    std::string said() {
        out_flush();
        return errors_.take();
    }
    static bool has(const std::string& text, const char* what) {
        return text.find(what) != std::string::npos;
    }

    FILE* pipe_ = nullptr;
    CapturedFd errors_{2};
};

TEST_F(ScrollPipeTest, PercentReadsToTheEndFirst) {
    open_pipe(1);
    pending_events = PENDING_INTERRUPT; // Ctrl-C during the read to the end
    jp_jump_percent(50, 0);
    std::string text = said();
    EXPECT_TRUE(has(text, "Determining length of file... (interrupt to abort)")) << text;
    EXPECT_TRUE(has(text, "Don't know length of file\n")) << text;
    EXPECT_EQ(pt_get(ROW_TOP), 0);
    pending_events = 0;
    jp_jump_percent(50, 0);
    text = said();
    EXPECT_TRUE(has(text, "Determining length of file")) << text;
    EXPECT_FALSE(has(text, "Don't know")) << text;
    EXPECT_EQ(ln_find(pt_get(ROW_TOP)), ln_find(in_length() / 2));
}

// With -B off only the last 8 blocks stay: after the end, line 1 is gone.
TEST_F(ScrollPipeTest, StartGoneShowsTheFirstDataStillHeld) {
    open_pipe(0);
    jp_jump_end();
    EXPECT_EQ(pt_get(ROW_AFTER_BOTTOM), in_length());
    said();
    jp_jump_line(1);
    std::string text = said();
    EXPECT_TRUE(has(text, "Cannot seek to beginning of file\n")) << text;
    FilePos top = pt_get(ROW_TOP);
    EXPECT_GT(top, 0);
    EXPECT_EQ(top % IN_BLOCK_SIZE, 0) << "the first block still held";
}

TEST(ScrollEndQuit, ForwardAtTheEndQuitsWithQuitAtEof) {
    // -e: a forward command with the end on the screen opens the next file,
    // and with none the program ends with status 0. The file is made here:
    // the child ends without running destructors, which would leave it.
    TempDir dir;
    std::string path = dir.write("f", "one\ntwo\n");
    EXPECT_EXIT(
        {
            CapturedFd screen(1);
            reset_modules();
            screen_width = COLS;
            screen_height = ROWS;
            pt_resize();
            cur_entry = filelist_insert(path.c_str(), nullptr);
            in_attach(open(path.c_str(), O_RDONLY), IN_SEEKABLE);
            jp_jump_to(0, 1);
            opt_quit_at_eof = 1;
            sc_forward(1, 0, 0);
            std::exit(3);
        },
        testing::ExitedWithCode(0), "");
}
