// Inputs that end badly or never, and Ctrl-C at set points of the long
// work: a pipe whose writer is killed in the middle of a line; Ctrl-C in a
// search through a huge file, in the scan of a huge tags file and in the
// scan of a huge file for a tag's line. The point is reached for sure: the
// input is too big to be done with before the test looks (a sparse file of
// 64 GiB), and the test waits until jorp has read into it. After each,
// jorp is alive, the prompt is back, the next command works and the
// terminal is given back at the end. (Ctrl-C while a pipe is read to its
// end, while line numbers are counted and in follow mode have their own
// tests, beside the commands.)
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty_screen.h"
#include "support/run_jorp.h"

namespace {

constexpr int ROWS = 24;
constexpr off_t HUGE_SIZE = off_t{64} << 30;
// Read into the huge file before Ctrl-C: well past what the first screen
// and any look-ahead take; where memory is measured, well past what jorp
// may hold too.
constexpr long long READ_INTO = 32 << 20;
constexpr long long READ_FAR_INTO = 96 << 20;

// A sparse file of HUGE_SIZE: head at its start, tail at its end, a hole
// of zeros between.
std::string huge_file(const TempDir& dir, const std::string& name, const std::string& head,
                      const std::string& tail) {
    std::string path = dir.path() + "/" + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, HUGE_SIZE), 0);
    EXPECT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    EXPECT_EQ(pwrite(fd, tail.data(), tail.size(), HUGE_SIZE - static_cast<off_t>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    close(fd);
    return path;
}

PtyRun run_in(const TempDir& dir, std::vector<std::string> args) {
    return pty_run_in(dir.path(), ROWS, std::move(args));
}

// Whether the top row, a row below it and the bottom row come to read so.
bool shows(PtyScreen& jorp, const std::string& top, int row, const std::string& text,
           const std::string& bottom) {
    return jorp.wait_for([&] {
        return jorp.row(0) == top && jorp.row(row) == text && jorp.row(ROWS - 1) == bottom;
    });
}

// Sends keys once jorp waits, then waits until it has read `read` bytes
// more, and sends Ctrl-C.
void interrupt_once_reading(PtyScreen& jorp, const std::string& keys, long long read = READ_INTO) {
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    long long before = process_read_bytes(jorp.pid());
    jorp.send(keys);
    ASSERT_TRUE(jorp.wait_for([&] { return process_read_bytes(jorp.pid()) > before + read; }))
        << "the work did not start\n"
        << jorp.dump();
    jorp.send("\003");
}

void quits(PtyScreen& jorp) {
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("q");
    EXPECT_EQ(jorp.wait_exit(), 0);
    EXPECT_TRUE(terminal_given_back(jorp));
}

// A head of text lines longer than the block the binary test looks at.
const std::string HEAD = word_lines("line", 1, 2000);

} // namespace

// The lines written before the writer died are all there, the cut last
// line with them; the end is the end of the input.
TEST(FaultInterruptTest, APipeWhoseWriterIsKilledMidLine) {
    PtyRun run;
    run.rows = ROWS;
    run.stdin_command = "printf 'one\\ntwo\\npart'; kill -9 $$";
    PtyScreen jorp(run);
    ASSERT_TRUE(jorp.wait_for_text("part")) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("G");
    EXPECT_TRUE(shows(jorp, "~", ROWS - 2, "part", "(END)")) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("g");
    EXPECT_TRUE(shows(jorp, "one", 2, "part", "(END)")) << jorp.dump();
    quits(jorp);
}

TEST(FaultInterruptTest, CtrlCInASearchThroughAHugeFile) {
    TempDir dir;
    std::string path = huge_file(dir, "huge", HEAD, "\ntarget line\n");
    PtyScreen jorp(run_in(dir, {"-n", path}));
    ASSERT_TRUE(shows(jorp, "line 1", ROWS - 2, "line 23", path)) << jorp.dump();
    // G must find where the rows of the hole before the last line begin,
    // reading back through 64 GiB: Ctrl-C stops that too.
    interrupt_once_reading(jorp, "G");
    EXPECT_TRUE(shows(jorp, "line 1", ROWS - 2, "line 23", ":")) << jorp.dump();
    ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
    jorp.send("j");
    EXPECT_TRUE(shows(jorp, "line 2", ROWS - 2, "line 24", ":")) << jorp.dump();
    interrupt_once_reading(jorp, "/target\r");
    EXPECT_TRUE(shows(jorp, "line 2", ROWS - 2, "line 24", ":")) << jorp.dump();
    quits(jorp);
}

// Ctrl-C in the two scans of -t: of a tags file whose first line is a tag
// and whose rest is a hole (the scan holds no more than a line meanwhile),
// and of a huge file for the line a tag's pattern names, at its end. Each
// is stopped where it stands; jorp stays in the file it came from, and the
// next command moves in it.
TEST(FaultInterruptTest, CtrlCInTheScansOfATag) {
    // Far below READ_FAR_INTO, which holding the line read would take.
    constexpr long long RSS_LIMIT_KIB = 64 * 1024;
    const struct {
        const char* what;
        std::string tags;
        std::string huge;      // the file made huge
        std::string huge_head; // and its first bytes
    } cases[] = {
        {"the tags file", "", "tags", "helper\tnotes.txt\t/^note 5$/\n"},
        {"the tag's file", "helper\thuge\t/^target line$/\n", "huge", HEAD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("notes.txt", word_lines("note", 1, 40));
        if (!c.tags.empty()) dir.write("tags", c.tags);
        huge_file(dir, c.huge, c.huge_head, "\ntarget line\n");
        PtyRun run = run_in(dir, {"-n", "notes.txt"});
        add_asan_option(&run, "quarantine_size_mb=0"); // memory is measured
        PtyScreen jorp(run);
        ASSERT_TRUE(shows(jorp, "note 1", ROWS - 2, "note 23", "notes.txt")) << jorp.dump();
        interrupt_once_reading(jorp, "-thelper\r", READ_FAR_INTO);
        EXPECT_LT(process_resident_kib(jorp.pid()), RSS_LIMIT_KIB);
        EXPECT_TRUE(shows(jorp, "note 1", ROWS - 2, "note 23", "notes.txt")) << jorp.dump();
        ASSERT_TRUE(jorp.wait_idle()) << jorp.dump();
        jorp.send("3g");
        EXPECT_TRUE(shows(jorp, "note 3", ROWS - 2, "note 25", "notes.txt")) << jorp.dump();
        quits(jorp);
    }
}
