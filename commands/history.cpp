// The history lists and the history file. A list is oldest first; its
// recall position is an index into it, where the size itself stands for the
// empty line after the newest entry. The file is text: a header line, then
// ".search" and ".shell" sections of entries that each begin with a double
// quote. The command line (cmdline_) does the recalling on the screen.
#include "commands/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/environment.h"

struct HistoryList {
    std::vector<std::string> entries;
    size_t position = 0;
    bool modified = false;
};

static HistoryList history_search_list;
static HistoryList history_examine_list;
static HistoryList history_shell_list;
HistoryList* const search_history = &history_search_list;
HistoryList* const examine_history = &history_examine_list;
HistoryList* const shell_history = &history_shell_list;

static HistoryList* history_current = nullptr;

static const char HISTORY_HEADER[] = ".jorp-history-file:";
// Lines are read in pieces of this size less one, the longest line the
// command line could have produced with its quote and newline.
constexpr int HISTORY_PIECE = 512;

void history_init() {
    for (HistoryList* list : {search_history, examine_history, shell_history})
        *list = HistoryList{};
    history_current = nullptr;
}

void history_add(HistoryList* list, const char* text) {
    if (*text && (list->entries.empty() || list->entries.back() != text))
        list->entries.emplace_back(text);
    list->position = list->entries.size();
}

void history_mark_modified(HistoryList* list) {
    list->modified = true;
}

const char* history_step(HistoryList* list, int direction) {
    size_t head = list->entries.size();
    if (direction < 0)
        list->position = list->position == 0 ? head : list->position - 1;
    else
        list->position = list->position == head ? 0 : list->position + 1;
    return list->position == head ? "" : list->entries[list->position].c_str();
}

void history_select(HistoryList* list) {
    history_current = list;
    if (list) list->position = list->entries.size();
}

HistoryList* history_selected() {
    return history_current;
}

const char* history_newest() {
    if (!history_current || history_current->position == 0) return nullptr;
    return history_current->entries[history_current->position - 1].c_str();
}

std::string history_file_name() {
    const char* value = env_var_value("JORPHISTFILE");
    if (value && *value) {
        if (std::strcmp(value, "-") == 0 || std::strcmp(value, "/dev/null") == 0) return "";
        return value;
    }
    const char* home = env_var_value("HOME");
    if (!home || !*home) return "";
    return std::string(home) + "/.jorphst";
}

// Only a regular file is read: a FIFO would block start-up and a device
// could feed it without end.
static FILE* history_open_for_reading(const std::string& name) {
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "r");
    if (!file) close(fd);
    return file;
}

// The next line, cut at its first carriage return or NUL; false at the
// end. What a line holds beyond one piece is skipped: it is no entry of
// its own.
static bool history_read_line(FILE* file, std::string* line) {
    line->clear();
    int c = std::fgetc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (line->size() < HISTORY_PIECE - 1) line->push_back(static_cast<char>(c));
    }
    size_t cut = line->find_first_of(std::string("\r\0", 2));
    if (cut != std::string::npos) line->resize(cut);
    return true;
}

void history_load() {
    std::string name = history_file_name();
    if (name.empty()) return;
    FILE* file = history_open_for_reading(name);
    if (!file) return;
    std::string line;
    if (history_read_line(file, &line) && line.starts_with(HISTORY_HEADER)) {
        HistoryList* list = nullptr;
        while (history_read_line(file, &line)) {
            if (line == ".search")
                list = search_history;
            else if (line == ".shell")
                list = shell_history;
            else if (line.starts_with('"') && list)
                history_add(list, line.c_str() + 1);
        }
    }
    std::fclose(file);
}

// JORPHISTSIZE as a number (saturating; no digits count as 0), where 0
// means the default.
static long history_size() {
    const char* value = env_var_value("JORPHISTSIZE");
    long n = 0;
    if (value) {
        const char* p = value;
        while (*p == ' ' || *p == '\t')
            p++;
        bool negative = *p == '-';
        if (*p == '-' || *p == '+') p++;
        for (; *p >= '0' && *p <= '9'; p++)
            n = n > (LONG_MAX - 9) / 10 ? LONG_MAX : n * 10 + (*p - '0');
        if (negative) n = -n;
    }
    return n == 0 ? HISTORY_DEFAULT_SIZE : n;
}

// An entry holding a line end cannot be stored in a line of its own: read
// back, it would split into a broken entry and a line that could even
// switch sections.
static void history_write_list(FILE* file, const HistoryList& list, long count) {
    size_t size = list.entries.size();
    size_t first = count < 0 ? size : (static_cast<size_t>(count) >= size ? 0 : size - count);
    for (size_t i = first; i < size; i++) {
        const std::string& text = list.entries[i];
        if (text.find_first_of("\r\n") != std::string::npos) continue;
        std::fprintf(file, "\"%s\n", text.c_str());
    }
}

// Where the new file goes: beside the file a symbolic link names, so that
// the link stays a link. False when an existing file is not one jorp may
// replace (not a regular file, or not writable, which the plain rewrite
// of the old file would have failed on too).
static bool history_target(const std::string& name, std::string* target) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) {
        *target = name;
        return errno == ENOENT;
    }
    if (!S_ISREG(st.st_mode) || access(name.c_str(), W_OK) != 0) return false;
    char* resolved = realpath(name.c_str(), nullptr);
    if (!resolved) return false;
    *target = resolved;
    std::free(resolved);
    return true;
}

static bool history_write_file(FILE* file) {
    long count = history_size();
    std::fprintf(file, "%s\n.search\n", HISTORY_HEADER);
    history_write_list(file, history_search_list, count);
    std::fprintf(file, ".shell\n");
    history_write_list(file, history_shell_list, count);
    return std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
}

int history_save() {
    std::string name = history_file_name();
    if (name.empty() || (!history_search_list.modified && !history_shell_list.modified)) return 0;
    std::string target;
    if (!history_target(name, &target)) return 1;
    std::string temp = target + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return 1;
    FILE* file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return 1;
    }
    bool written = history_write_file(file);
    if (std::fclose(file) != 0) written = false;
    if (!written || rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return 1;
    }
    return 0;
}
