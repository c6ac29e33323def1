// The history file reader over arbitrary files. The lists read are saved
// and read again: each list comes back as it was, but for the oldest
// entries past JORPHISTSIZE; and saving that gives the same file again.
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/history.h"
#include "fuzz/fuzz_check.h"

static std::vector<std::string> history_fuzz_entries(HistoryList* list) {
    std::vector<std::string> newest_first;
    history_select(list);
    for (const char* e = history_step(list, -1); *e; e = history_step(list, -1))
        newest_first.push_back(e);
    return std::vector<std::string>(newest_first.rbegin(), newest_first.rend());
}

// What a save keeps of a list: the newest size entries (none for a
// negative size).
static std::vector<std::string> history_fuzz_kept(std::vector<std::string> entries, long size) {
    size_t keep = size < 0 ? 0 : static_cast<size_t>(size);
    if (entries.size() > keep) entries.erase(entries.begin(), entries.end() - keep);
    return entries;
}

static void history_fuzz_load(const std::string& path, const std::string& bytes) {
    fuzz_write_file(path, bytes);
    history_init();
    history_load();
}

static std::string history_fuzz_save(const std::string& path) {
    history_mark_modified(search_history);
    history_mark_modified(shell_history);
    FUZZ_CHECK(history_save() == 0, "the history could not be saved");
    return fuzz_read_file(path);
}

// A byte for JORPHISTSIZE (0: unset, so the default), then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_scratch_file("history");
    setenv("JORPHISTFILE", path.c_str(), 1);
    FuzzInput in(data, size);
    int size_byte = in.byte();
    long kept = size_byte == 0 ? HISTORY_DEFAULT_SIZE : size_byte - 128;
    if (size_byte == 0) {
        unsetenv("JORPHISTSIZE");
    } else {
        setenv("JORPHISTSIZE", std::to_string(kept).c_str(), 1);
        if (kept == 0) kept = HISTORY_DEFAULT_SIZE;
    }
    std::string file = in.rest();

    history_fuzz_load(path, file);
    std::vector<std::string> search = history_fuzz_kept(history_fuzz_entries(search_history), kept);
    std::vector<std::string> shell = history_fuzz_kept(history_fuzz_entries(shell_history), kept);
    std::string saved = history_fuzz_save(path);
    history_fuzz_load(path, saved);
    FUZZ_CHECK(history_fuzz_entries(search_history) == search &&
                   history_fuzz_entries(shell_history) == shell,
               "the lists of " + fuzz_quote(file) + " do not come back from " + fuzz_quote(saved));
    FUZZ_CHECK(history_fuzz_save(path) == saved, "saving " + fuzz_quote(saved) + " changes it");
    return 0;
}
