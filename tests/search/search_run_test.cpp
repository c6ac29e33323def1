// Searches through search_run and the search across files, on fixture files
// shown on an emulated screen: where a search starts under -a, counts,
// repeats, the messages, the case rules, and searching on into other files.
#include "search/search_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/events.h"
#include "base/os_services.h"
#include "commands/multi_file_search.h"
#include "display/line_numbers.h"
#include "display/line_reader.h"
#include "display/plain_run.h"
#include "input/buffer.h"
#include "search/scan.h"
#include "search/search.h"
#include "search_screen.h"
#include "settings/option_table.h"

namespace {

// 40 lines "line N", with " hit" after the numbered ones.
std::string with_hits(std::initializer_list<int> hits) {
    std::string text;
    for (int i = 1; i <= 40; i++) {
        text += "line " + std::to_string(i);
        for (int h : hits)
            if (h == i) text += " hit";
        text += "\n";
    }
    return text;
}

class SearchRun : public SearchScreen {
  protected:
    // The top row once the screen is current again (a long message may
    // have scrolled it).
    std::string top() {
        prepare_display();
        return rows()[0];
    }
};

const char* history_newest_error() {
    return "Error";
}

} // namespace

TEST_F(SearchRun, FromAnEmptyScreenForwardFromTheStartBackwardFromTheEnd) {
    add_file(with_hits({3, 10, 20, 35}));
    EXPECT_EQ(search_run(SEARCH_FORWARD, "hit", 1), 0);
    EXPECT_EQ(top(), "line 3 hit");
    pt_clear();
    EXPECT_EQ(search_run(SEARCH_BACKWARD, "hit", 1), 0);
    EXPECT_EQ(top(), "line 35 hit");
    pt_clear();
    EXPECT_EQ(search_run(SEARCH_FORWARD, "hit", 2), 0);
    EXPECT_EQ(top(), "line 10 hit");
    EXPECT_EQ(search_run(SEARCH_FORWARD, "hit", 9), 6)
        << "a new search takes in the top line: 3 found";
    EXPECT_EQ(top(), "line 10 hit") << "the screen stays";
}

TEST_F(SearchRun, StartLineFollowsMinusA) {
    struct Case {
        const char* name;
        int skip_screen; // -a
        int top;         // line on the top row before the search
        int flags;
        bool repeated;
        const char* found;
    };
    const int F = SEARCH_FORWARD;
    const int B = SEARCH_BACKWARD;
    const Case cases[] = {
        {"-a 2 new forward: the top line too", 2, 1, F, false, "line 1 hit"},
        {"-a 2 repeat forward: after the target line", 2, 1, F, true, "line 3 hit"},
        {"-a 0 new forward: after the target line", 0, 1, F, false, "line 3 hit"},
        {"-a 1 forward: from the second-to-last line", 1, 1, F, false, "line 6 hit"},
        {"-a 2 new backward: above the second-to-last line", 2, 10, B, false, "line 12 hit"},
        {"-a 2 repeat backward: above the target line", 2, 10, B, true, "line 9 hit"},
        {"-a 0 backward: above the target line", 0, 10, B, false, "line 9 hit"},
        {"-a 1 backward: above the top line", 1, 10, B, false, "line 9 hit"},
    };
    add_file(with_hits({1, 3, 6, 7, 9, 12, 15}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opt_search_skip_screen = c.skip_screen;
        pt_clear();
        jp_jump_to(ln_find_pos(c.top), 1);
        output();
        ASSERT_EQ(search_pattern_install(&search_pattern, "hit", c.flags), 0);
        EXPECT_EQ(search_run(c.flags, c.repeated ? nullptr : "hit", 1), 0);
        EXPECT_EQ(top(), c.found);
    }
}

TEST_F(SearchRun, RepeatsGoOnFromTheFoundLineEitherWay) {
    add_file(with_hits({5, 10, 15, 20}));
    EXPECT_EQ(search_run(SEARCH_FORWARD, "hit", 1), 0);
    EXPECT_EQ(top(), "line 5 hit");
    EXPECT_EQ(search_run(SEARCH_FORWARD, nullptr, 1), 0); // n
    EXPECT_EQ(top(), "line 10 hit");
    EXPECT_EQ(search_run(SEARCH_FORWARD, "", 2), 0); // 2n: an empty text repeats too
    EXPECT_EQ(top(), "line 20 hit");
    EXPECT_EQ(search_run(SEARCH_BACKWARD, nullptr, 1), 0); // N
    EXPECT_EQ(top(), "line 15 hit");
    EXPECT_EQ(search_run(SEARCH_FORWARD, nullptr, 1), 0);
    EXPECT_EQ(top(), "line 20 hit");
    EXPECT_EQ(search_run(SEARCH_FORWARD, nullptr, 1), 1) << "no wrap within a file";
}

TEST_F(SearchRun, ErrorsAreReportedAndLeaveTheSearchAsItWas) {
    add_file(with_hits({5}) + "short\n");
    first_screen();
    struct Case {
        const char* name;
        int flags;
        const char* text;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"repeat before any search", SEARCH_FORWARD, nullptr, -1, "No previous regular expression"},
        {"invalid pattern", SEARCH_FORWARD, "(", -1, "missing closing parenthesis"},
        {"literal search", SEARCH_FORWARD | SEARCH_NO_REGEX, "hit", 0, nullptr},
        {"repeat without ^R", SEARCH_FORWARD, nullptr, -1, "Please re-enter search pattern"},
        {"invalid pattern keeps the literal one", SEARCH_FORWARD, "a{2,1}", -1,
         "numbers out of order"},
        {"repeat with ^R", SEARCH_FORWARD | SEARCH_NO_REGEX, nullptr, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(search_run(c.flags, c.text, 1), c.result);
        std::string bytes = output();
        if (c.message != nullptr) {
            EXPECT_NE(bytes.find(c.message), std::string::npos) << bytes;
        }
    }
    EXPECT_EQ(top(), "line 5 hit");
}

TEST_F(SearchRun, NothingToSearchUnlessGoingOnInTheNextFile) {
    add_file("one\ntwo\n");
    first_screen();
    jump_target_line = -1; // the last text row, below the two lines
    opt_search_skip_screen = 0;
    EXPECT_EQ(search_run(SEARCH_FORWARD | SEARCH_PAST_EOF, "one", 3), 3);
    EXPECT_EQ(search_run(SEARCH_FORWARD, "one", 1), -1);
    EXPECT_NE(output().find("Nothing to search"), std::string::npos);
}

TEST_F(SearchRun, CaseRules) {
    struct Case {
        const char* name;
        int ignore_case;
        const char* pattern;
        int flags;
        int matches; // of the lines ERROR, Error, error
    };
    const Case cases[] = {
        {"-i 0", 0, "error", 0, 1},
        {"-i 1 lower-case pattern", 1, "error", 0, 3},
        {"-i 1 capitalised pattern", 1, "Error", 0, 1},
        {"-I lower-case pattern", 2, "error", 0, 3},
        {"-I capitalised pattern", 2, "Error", 0, 3},
        {"-I literal", 2, "ERROR", SEARCH_NO_REGEX, 3},
        {"-i 0 literal", 0, "ERROR", SEARCH_NO_REGEX, 1},
    };
    add_file("ERROR\nError\nerror\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opt_ignore_case = c.ignore_case;
        ASSERT_EQ(search_pattern_install(&search_pattern, c.pattern, c.flags), 0);
        EXPECT_EQ(
            10 - search_scan_lines(0, NO_POS, SEARCH_FORWARD | c.flags, 10, -1, nullptr, nullptr),
            c.matches);
    }
}

TEST_F(SearchRun, RepeatAfterMinusIChangesFollowsTheNewRule) {
    add_file("ERROR\nError\nerror\nend\n");
    search_set_history_hook(history_newest_error);
    opt_ignore_case = 1;
    EXPECT_EQ(search_run(SEARCH_FORWARD | SEARCH_KEEP_POS, "Error", 2), 1) << "only Error matches";
    opt_ignore_case = 2;
    search_case_changed();
    EXPECT_FALSE(pattern_is_set(&search_pattern)) << "a capitalised pattern is compiled again";
    pt_clear();
    EXPECT_EQ(search_run(SEARCH_FORWARD | SEARCH_KEEP_POS, nullptr, 3), 0)
        << "ERROR, Error and error";

    search_state_reset();
    opt_ignore_case = 0;
    EXPECT_EQ(search_run(SEARCH_FORWARD | SEARCH_KEEP_POS, "error", 2), 1);
    opt_ignore_case = 1;
    search_case_changed();
    EXPECT_EQ(search_run(SEARCH_FORWARD | SEARCH_KEEP_POS, nullptr, 3), 0)
        << "the same pattern, case ignored";
    search_set_history_hook(nullptr);
}

TEST_F(SearchRun, CatastrophicPatternOnATenMegabyteLineEndsAndTheNextSearchWorks) {
    add_file(std::string(10 << 20, 'a') + "b\ntail\n");
    EXPECT_EQ(search_run(SEARCH_FORWARD | SEARCH_KEEP_POS, "(a+)+$", 1), 1);
    EXPECT_EQ(search_run(SEARCH_FORWARD | SEARCH_KEEP_POS, "^tail", 1), 0);
}

TEST_F(SearchRun, InterruptStopsTheScanAtOnce) {
    add_file(with_hits({30}));
    first_screen();
    pending_events = PENDING_INTERRUPT;
    EXPECT_EQ(search_run(SEARCH_FORWARD, "hit", 1), -1);
    pending_events = 0;
    EXPECT_EQ(top(), "line 1");
}

// Ctrl-C that comes while the scan waits for more of the input ends that
// read early, which must read as a stop (-1), not as the end of the input
// where the pattern was not found. The input is a named pipe that holds the
// first lines; the rest never comes, so the scan waits after them.
TEST_F(SearchRun, InterruptDuringAReadStopsTheScan) {
    // Lines of 16 bytes: a block of the cache ends where a line ends, so
    // the read is broken off at the start of a line.
    std::string text;
    for (int i = 1; i <= 2000; i++) {
        std::string number = std::to_string(i);
        text += "line " + std::string(10 - number.size(), '0') + number + "\n";
    }
    std::string fifo = dir_.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int writer = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    opt_force = 1;
    ASSERT_EQ(open_entry(filelist_insert(fifo.c_str(), nullptr)), 0);
    first_screen();
    os_set_before_wait([] { pending_events = PENDING_INTERRUPT; });
    // Lines that do not match: the scan takes them one by one.
    int result = search_run(SEARCH_FORWARD | SEARCH_NON_MATCHING, "line", 1);
    os_set_before_wait(nullptr);
    pending_events = 0;
    close(writer);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(top(), "line 0000000001");
}

// A search into a long line of printable ASCII leaves the screen on the
// row of the match without reading the line back from there to its start:
// the scan saw those bytes. The rows are those that reading back gives,
// and so they are where a tab early in the line makes the scan's word
// of no use.
TEST_F(SearchRun, IntoALongPrintableLineWithoutReadingItBack) {
    search_scan_set_window(size_t{64} << 10, size_t{8} << 10);
    for (const char* early : {"", "\t"}) {
        SCOPED_TRACE(*early ? "a tab early" : "printable");
        close_current();
        pt_clear();
        std::string line;
        while (line.size() < (size_t{1} << 20))
            line += "abcdefghijklmnopqrstuvwxyz";
        line.replace(100, std::strlen(early), early);
        line.replace(line.size() - 1000, 6, "NEEDLE");
        add_file("first\n" + line + "\nlast\n");
        first_screen();
        uint64_t before = pr_bytes_scanned();
        long reads = in_read_count();
        // Line by line (a lookbehind): no block of lines is gathered.
        ASSERT_EQ(search_run(SEARCH_FORWARD, "(?<!#)NEEDLE", 1), 0);
        prepare_display();
        std::vector<std::string> found = rows();
        if (*early == 0) {
            EXPECT_LT(pr_bytes_scanned() - before, line.size() / 2);
            EXPECT_LT(in_read_count() - reads, static_cast<long>(line.size() / IN_BLOCK_SIZE / 2))
                << "neither the rows nor the line number read the line";
        }
        EXPECT_EQ(ln_of_row(ROW_BOTTOM), 2);
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const std::string& row) {
            return row.find("NEEDLE") != std::string::npos;
        }));

        FilePos at = pt_get(jump_target_line);
        lr_forget();
        pt_clear();
        before = pr_bytes_scanned();
        jp_jump_to(at, jump_target_line);
        prepare_display();
        EXPECT_GT(pr_bytes_scanned() - before, line.size() / 2) << "read back this time";
        EXPECT_EQ(rows(), found);
    }
}

TEST_F(SearchRun, AcrossFiles) {
    add_file(with_hits({}));
    add_file("alpha\nbeta\nzeta\n");
    FileEntry* first = cur_entry;
    first_screen();
    int flags = SEARCH_FORWARD;
    EXPECT_EQ(multi_file_search(&flags, "zeta", 1), 1);
    EXPECT_NE(output().find("Pattern not found"), std::string::npos);
    EXPECT_EQ(cur_entry, first);

    flags = SEARCH_FORWARD | SEARCH_PAST_EOF; // ESC n
    EXPECT_EQ(multi_file_search(&flags, "zeta", 1), 0);
    EXPECT_NE(cur_entry, first);
    EXPECT_EQ(top(), "zeta");

    flags = SEARCH_BACKWARD | SEARCH_PAST_EOF; // ESC N
    EXPECT_EQ(multi_file_search(&flags, "line 40", 1), 0);
    EXPECT_EQ(cur_entry, first);
    EXPECT_EQ(top(), "line 40");

    flags = SEARCH_FORWARD | SEARCH_PAST_EOF;
    EXPECT_EQ(multi_file_search(&flags, "nowhere", 1), 1);
    EXPECT_EQ(cur_entry, first) << "back in the file the search started in";

    flags = SEARCH_BACKWARD | SEARCH_FIRST_FILE | SEARCH_KEEP_POS;
    EXPECT_EQ(multi_file_search(&flags, "alpha", 1), 0);
    EXPECT_NE(cur_entry, first) << "started in the last file";
    EXPECT_EQ(flags, SEARCH_BACKWARD) << "first-file and keep-position are used up";
}
