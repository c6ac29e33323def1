// The input-file list: a circular doubly linked list through a sentinel,
// indexes 1..count in list order, names unique under exact comparison.
#include "input/file_list.h"

#include <cstdlib>
#include <cstring>

#include "base/process.h"

// Entries live in a ring whose sentinel is filelist_head, with index 0, so the entry after it gets
// 1. Insertion rejects duplicate names by a linear scan and renumbers everything after the new
// entry. Removal runs the hook, moves cur_entry to a neighbour, clears prev_entry and renumbers
// the entries after it. Navigation returns nullptr past either end instead of wrapping.
const char* const HELP_FILE_NAME = "@/\\jorp/\\help/\\file/\\@";

FileEntry* cur_entry = nullptr;
FileEntry* prev_entry = nullptr;

static FileEntry filelist_head;
static int filelist_size = 0;
// Wiring, set once by start-up; filelist_init leaves it.
static FilelistHook filelist_removal_hook = nullptr;

// A zero-initialised head, at start or after filelist_init, becomes an empty ring on first use
// because it is linked to itself here.
static FileEntry* filelist_sentinel() {
    if (filelist_head.next == nullptr) filelist_head.next = filelist_head.prev = &filelist_head;
    return &filelist_head;
}

// The list is never freed during a run; a fresh one here is for tests.
void filelist_set_removal_hook(FilelistHook hook) {
    filelist_removal_hook = hook;
}

// Entries are freed only if the ring was ever built. Resetting the head sets next to null, so the
// next sentinel call relinks it. The removal hook is kept.
void filelist_init() {
    if (filelist_head.next != nullptr) {
        for (FileEntry* e = filelist_head.next; e != &filelist_head;) {
            FileEntry* next = e->next;
            std::free(e->name);
            std::free(e);
            e = next;
        }
    }
    filelist_head = FileEntry{};
    filelist_size = 0;
    cur_entry = prev_entry = nullptr;
}

static FileEntry* filelist_real(FileEntry* e) {
    return e == filelist_sentinel() ? nullptr : e;
}

// Walks from e to the sentinel, so each insert or remove costs time linear in the entries after
// it.
static void filelist_renumber_from(FileEntry* e, int delta) {
    for (; e != filelist_sentinel(); e = e->next)
        e->index += delta;
}

// A name already present returns its entry and ignores after. A null after inserts at the front.
// Example: with a(1), b(2), inserting c after a gives c index 2, and b becomes 3.
FileEntry* filelist_insert(const char* name, FileEntry* after) {
    FileEntry* head = filelist_sentinel();
    for (FileEntry* e = head->next; e != head; e = e->next)
        if (std::strcmp(e->name, name) == 0) return e;
    auto* entry = static_cast<FileEntry*>(alloc_or_die(1, sizeof(FileEntry)));
    size_t length = std::strlen(name);
    entry->name = static_cast<char*>(alloc_or_die(length + 1, 1));
    std::memcpy(entry->name, name, length);
    entry->anchor = ScreenAnchor{};
    FileEntry* before = after ? after : head;
    entry->index = before->index + 1;
    entry->prev = before;
    entry->next = before->next;
    before->next->prev = entry;
    before->next = entry;
    filelist_renumber_from(entry->next, 1);
    filelist_size++;
    return entry;
}

// A null entry starts from the sentinel, so next(nullptr) gives the first entry and prev(nullptr)
// the last.
FileEntry* filelist_next(FileEntry* entry) {
    return filelist_real((entry ? entry : filelist_sentinel())->next);
}

FileEntry* filelist_prev(FileEntry* entry) {
    return filelist_real((entry ? entry : filelist_sentinel())->prev);
}

// Prefers the entry before. Returns nullptr when entry is the only one.
FileEntry* filelist_neighbour(FileEntry* entry) {
    if (entry == nullptr) return nullptr;
    FileEntry* before = filelist_prev(entry);
    return before ? before : filelist_next(entry);
}

// The hook runs, and cur_entry moves, while entry is still linked, because filelist_neighbour
// reads its links. Removing index 2 of 3 moves cur_entry to index 1 and renumbers 3 to 2.
void filelist_remove(FileEntry* entry) {
    if (entry == nullptr) return;
    if (filelist_removal_hook) filelist_removal_hook(entry);
    if (entry == cur_entry) cur_entry = filelist_neighbour(entry);
    if (entry == prev_entry) prev_entry = nullptr;
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
    filelist_renumber_from(entry->next, -1);
    filelist_size--;
    std::free(entry->name);
    std::free(entry);
}

int filelist_count() {
    return filelist_size;
}
const char* filelist_name(FileEntry* entry) {
    return entry ? entry->name : nullptr;
}
int filelist_index(FileEntry* entry) {
    return entry ? entry->index : 0;
}
void filelist_set_anchor(FileEntry* entry, ScreenAnchor anchor) {
    entry->anchor = anchor;
}
ScreenAnchor filelist_get_anchor(FileEntry* entry) {
    return entry->anchor;
}
void filelist_set_opened(FileEntry* entry) {
    entry->opened = 1;
}
int filelist_was_opened(FileEntry* entry) {
    return entry->opened;
}
void filelist_hold(FileEntry* entry, int delta) {
    entry->hold_count += delta;
}
int filelist_hold_count(FileEntry* entry) {
    return entry->hold_count;
}
InputState* filelist_get_state(FileEntry* entry) {
    return entry->state;
}
void filelist_set_state(FileEntry* entry, InputState* state) {
    entry->state = state;
}
