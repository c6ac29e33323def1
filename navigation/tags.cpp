// Tags. A lookup reads the matches of one tag, in index order, from the
// source that -T names: a ctags file, or the GNU GLOBAL "-x" listing (run
// through JORPGLOBALTAGS, or read from standard input with "-T -"). The
// current match's file is opened through the hook start-up registers, and
// its line found by number or by scanning raw lines (display/line_reader)
// for the pattern's text. File names are stored quoted, like every name.
#include "navigation/tags.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "base/environment.h"
#include "base/events.h"
#include "base/os_services.h"
#include "base/process.h"
#include "display/line_numbers.h"
#include "display/line_reader.h"
#include "input/buffer.h"
#include "input/file_names.h"
#include "navigation/tag_formats.h"
#include "platform/child.h"
#include "settings/option_table.h"
#include "terminal/keyboard.h"
#include "terminal/output.h"

enum TagSource { TAGSRC_CTAGS, TAGSRC_GLOBAL, TAGSRC_LIST_STDIN };
enum TagResult { TAGRES_FOUND, TAGRES_NO_FILE, TAGRES_NO_TAG, TAGRES_INTERRUPTED };

// The index names that select a GLOBAL listing, and the letters each
// puts after "-x".
struct TagGlobalKind {
    const char* name;
    const char* letters;
};
static const TagGlobalKind TAG_GLOBAL_KINDS[] = {
    {"GTAGS", ""}, {"GRTAGS", "r"}, {"GSYMS", "s"}, {"GPATH", "P"}};

// The list, in reading order; tag_current is a 1-based index, 0 for none.
static std::vector<TagMatch> tag_list;
static size_t tag_current = 0;
// Wiring, set once by start-up; tags_reset leaves it.
static TagOpenHook tag_open = nullptr;

void tag_set_open_hook(TagOpenHook hook) {
    tag_open = hook;
}

void tags_reset() {
    tag_list.clear();
    tag_current = 0;
}

int tags_start_requested() {
    return !start_tag.empty() || tags_file_name == "-";
}

int tag_total_count() {
    return static_cast<int>(tag_list.size());
}

int tag_current_number() {
    return static_cast<int>(tag_current);
}

// ---- reading lines ----

// Lines from a descriptor, whole; a read that Ctrl-C broke off ends them.
// The bytes read wait in pending from `start` on, so that taking a line
// moves nothing; the first `scanned` of them hold no newline, so that a
// long line is looked through once. A line longer than TAG_LINE_MAX is no
// tag (a tags file that is not one, a hole of zeros): it is skipped, not
// held.
struct TagLines {
    int fd;
    std::string pending;
    size_t start = 0;
    size_t scanned = 0;
    bool skipping = false;
    bool ended = false;
    explicit TagLines(int from) : fd(from) {}
};

constexpr size_t TAG_LINE_MAX = 1 << 20;

// The next line in pending, if it holds one whole.
static bool tag_take_line(TagLines* in, std::string* line) {
    for (;;) {
        size_t newline = in->pending.find('\n', in->start + in->scanned);
        if (newline == std::string::npos) return false;
        bool skipped = in->skipping;
        if (!skipped) line->assign(in->pending, in->start, newline - in->start);
        in->start = newline + 1;
        in->scanned = 0;
        in->skipping = false;
        if (!skipped) return true;
    }
}

static bool tag_next_line(TagLines* in, std::string* line) {
    char chunk[65536];
    for (;;) {
        if (tag_take_line(in, line)) return true;
        in->pending.erase(0, in->start);
        in->start = 0;
        in->scanned = in->pending.size();
        if (in->scanned > TAG_LINE_MAX) {
            in->pending.clear();
            in->scanned = 0;
            in->skipping = true;
        }
        long n = in->ended ? 0 : read_with_interrupt(in->fd, chunk, sizeof chunk);
        // A line that Ctrl-C cut short is no line.
        if (n == READ_INTERRUPTED) in->pending.clear();
        if (n <= 0) {
            in->ended = true;
            if (in->pending.empty() || in->skipping) return false;
            line->swap(in->pending);
            in->pending.clear();
            return true;
        }
        in->pending.append(chunk, static_cast<size_t>(n));
    }
}

// ---- the sources ----

static void tag_add(TagMatch match) {
    std::string quoted;
    if (quote_for_shell(match.file.c_str(), &quoted)) match.file = quoted;
    tag_list.push_back(std::move(match));
}

static TagResult tag_finish_list() {
    if (tag_list.empty()) return TAGRES_NO_TAG;
    tag_current = 1;
    return TAGRES_FOUND;
}

static TagResult tag_read_ctags(const char* name) {
    std::string path = unquote_from_shell(tags_file_name.c_str());
    TagLines in(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) return TAGRES_NO_FILE;
    tags_reset();
    std::string line;
    TagMatch match;
    while (tag_next_line(&in, &line))
        if (tag_parse_ctags_line(line, name ? name : "", &match)) tag_add(match);
    close(in.fd);
    return tag_finish_list();
}

// Every well-formed line up to the first that is not. An interrupt ends
// the listing where it stands, as if it had ended there, so that the
// list never has a count without a current tag.
static bool tag_read_listing_lines(TagLines* in) {
    std::string line;
    TagMatch match;
    while (!abort_pending() && tag_next_line(in, &line)) {
        if (!tag_parse_listing_line(line, &match)) return true;
        tag_add(match);
    }
    return !abort_pending();
}

// The listing command's line: the user's command, "-x" and the kind's
// letters, and the tag quoted. A tag that cannot be quoted (a control
// character in it) never reaches the shell: no such tag. Secure mode starts
// no program, so a tag at start-up comes from a tags file or nowhere.
static TagResult tag_listing_command(const char* letters, const char* name, std::string* command) {
    const char* program = env_var_value("JORPGLOBALTAGS");
    if (secure_mode || program == nullptr || *program == '\0') return TAGRES_NO_FILE;
    std::string quoted;
    if (!quote_for_shell(name, &quoted)) return TAGRES_NO_TAG;
    *command = std::string(program) + " -x" + letters + " " + quoted;
    return TAGRES_FOUND;
}

static TagResult tag_run_listing(const char* letters, const char* name) {
    if (name == nullptr) return TAGRES_NO_FILE;
    tags_reset();
    std::string command;
    TagResult built = tag_listing_command(letters, name, &command);
    if (built != TAGRES_FOUND) return built;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return TAGRES_NO_FILE;
    // Never the keyboard as the command's input: its keys are jorp's.
    int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t pid = child_start("/bin/sh", command.c_str(), none, ends[1]);
    if (none >= 0) close(none);
    close(ends[1]);
    TagLines in(ends[0]);
    bool whole = pid > 0 && tag_read_listing_lines(&in);
    // What follows an ill-formed line is read and dropped, so that the
    // command ends of its own accord, not of a broken pipe.
    std::string rest;
    while (whole && tag_next_line(&in, &rest)) {
    }
    whole = whole && !abort_pending();
    close(ends[0]);
    int status = pid > 0 ? child_wait(pid) : -1;
    if (!whole && pid > 0) return tag_list.empty() ? TAGRES_INTERRUPTED : tag_finish_list();
    if (status != 0) {
        tags_reset();
        return TAGRES_NO_FILE;
    }
    return tag_finish_list();
}

static TagResult tag_read_stdin() {
    tags_reset();
    tags_file_name = "tags";
    TagLines in(std_input_fd);
    if (!tag_read_listing_lines(&in) && tag_list.empty()) return TAGRES_INTERRUPTED;
    return tag_finish_list();
}

static TagResult tag_read_source(const char* name) {
    if (tags_file_name == "-") return tag_read_stdin();
    for (const TagGlobalKind& kind : TAG_GLOBAL_KINDS)
        if (tags_file_name == kind.name) return tag_run_listing(kind.letters, name);
    std::string path = unquote_from_shell(tags_file_name.c_str());
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return tag_run_listing("", name);
    close(fd);
    return tag_read_ctags(name);
}

void tags_lookup(const char* tag) {
    TagResult result = tag_read_source(tag);
    if (result == TAGRES_NO_FILE) report_error("No tags file");
    if (result == TAGRES_NO_TAG) report_error("No such tag in tags file");
}

// ---- the current tag ----

int tag_open_file() {
    if (tag_current == 0 || tag_open == nullptr) return 1;
    return tag_open(tag_list[tag_current - 1].file.c_str());
}

static bool tag_line_matches(const TagMatch& tag, const char* text, size_t length) {
    size_t n = tag.pattern.size();
    if (length < n || std::memcmp(text, tag.pattern.data(), n) != 0) return false;
    if (!tag.end_anchored) return true;
    return length == n || (length == n + 1 && text[n] == '\r');
}

// Scans the file from its start for the pattern's line, keeping its
// number for the next time.
static FilePos tag_search(TagMatch* tag) {
    LineNo line = 1;
    for (FilePos pos = 0; pos != NO_POS; line++) {
        if (abort_pending()) return NO_POS;
        const char* text;
        size_t length;
        FilePos next = lr_forward_raw(pos, &text, &length);
        if (next == NO_POS) break;
        if (tag_line_matches(*tag, text, length)) {
            tag->line = line;
            if (opt_line_numbers != 0) ln_cache_add(line, pos);
            return pos;
        }
        pos = next;
    }
    if (abort_pending()) return NO_POS;
    report_error("Tag not found");
    return NO_POS;
}

FilePos tag_locate() {
    if (tag_current == 0) return NO_POS;
    TagMatch* tag = &tag_list[tag_current - 1];
    if (tag->line == 0) return tag_search(tag);
    FilePos pos = ln_find_pos(tag->line);
    // A line past the end names no line of this file.
    FilePos length = in_length();
    if (pos == NO_POS || (length != NO_POS && pos >= length && tag->line > 1)) {
        if (!abort_pending()) report_error("Tag not found");
        return NO_POS;
    }
    return pos;
}

// Moves n tags along (direction +1 or -1), stopping at the list's end;
// the name of the tag reached when all n steps were made.
static const char* tag_step(int n, int direction) {
    const char* result = nullptr;
    for (int i = 0; i < n; i++) {
        result = nullptr;
        if (tag_current == 0) break;
        long to = static_cast<long>(tag_current) + direction;
        if (to < 1 || to > static_cast<long>(tag_list.size())) break;
        tag_current = static_cast<size_t>(to);
        result = tag_list[tag_current - 1].file.c_str();
    }
    return result;
}

const char* tag_step_next(int n) {
    return tag_step(n, 1);
}
const char* tag_step_prev(int n) {
    return tag_step(n, -1);
}
