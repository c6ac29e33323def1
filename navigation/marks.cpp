// Marks: a table of 52 letter marks and the last-position mark, each a file
// entry with a screen anchor (byte offset and 1-based screen row). The
// places "^", "$" and "." are computed when asked for. Going to a mark in
// another file switches files through the hook start-up registers.
#include "navigation/marks.h"

#include "display/jump.h"
#include "display/position_table.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "settings/option_table.h"
#include "terminal/console.h"
#include "terminal/output.h"

constexpr int MARK_LETTERS = 52;
constexpr int MARK_LAST = MARK_LETTERS;

static Mark mark_table[MARK_LETTERS + 1];
// The answer for "^", "$" and ".", overwritten by each look-up.
static Mark mark_place;
// Wiring, set once by start-up; marks_clear leaves it.
static MarkOpenHook mark_open = nullptr;

void mark_set_open_hook(MarkOpenHook hook) {
    mark_open = hook;
}

void marks_clear() {
    for (Mark& m : mark_table)
        m = Mark{nullptr, ScreenAnchor{NO_POS, 0}};
    mark_place = Mark{nullptr, ScreenAnchor{NO_POS, 0}};
}

// Index in the table of a letter, -1 for anything else.
static int mark_index(int c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return 26 + c - 'A';
    return -1;
}

Mark* mark_slot(int c) {
    int i = mark_index(c);
    if (i >= 0) return &mark_table[i];
    report_error("Invalid mark letter");
    return nullptr;
}

static const Mark* mark_at(FilePos pos, int row) {
    mark_place = Mark{cur_entry, ScreenAnchor{pos, row}};
    return &mark_place;
}

static const Mark* mark_screen_top() {
    mark_place.entry = cur_entry;
    pt_anchor(&mark_place.anchor);
    return &mark_place;
}

static const Mark* mark_end() {
    if (in_seek_end() != 0) {
        report_error("Cannot seek to end of file");
        return nullptr;
    }
    return mark_at(in_tell(), screen_height - 1);
}

const Mark* mark_lookup(int c) {
    if (c == '\'') return &mark_table[MARK_LAST];
    if (c == '^') return mark_at(0, 0);
    if (c == '$') return mark_end();
    if (c == '.') return mark_screen_top();
    Mark* m = mark_slot(c);
    if (m != nullptr && m->anchor.pos == NO_POS) {
        report_error("Mark not set");
        return nullptr;
    }
    return m;
}

int mark_is_bad(int c) {
    return mark_lookup(c) == nullptr ? 1 : 0;
}

void mark_set(int c) {
    Mark* m = mark_slot(c);
    if (m == nullptr) return;
    m->entry = cur_entry;
    pt_anchor(&m->anchor);
}

void mark_set_last() {
    if (in_flags() & IN_HELP) return;
    ScreenAnchor anchor;
    pt_anchor(&anchor);
    if (anchor.pos == NO_POS) return;
    mark_table[MARK_LAST] = Mark{cur_entry, anchor};
}

void mark_goto(int c) {
    const Mark* m = mark_lookup(c);
    if (m == nullptr) return;
    Mark& last = mark_table[MARK_LAST];
    if (m == &last && last.anchor.pos == NO_POS)
        last = Mark{cur_entry, ScreenAnchor{0, jump_target_line}};
    // Copied first: the switch and the jump set the last mark anew.
    Mark target = *m;
    if (target.entry != cur_entry && (mark_open == nullptr || mark_open(target.entry) != 0)) return;
    jp_jump_to(target.anchor.pos, target.anchor.row);
}

FilePos mark_position(int c) {
    const Mark* m = mark_lookup(c);
    if (m == nullptr) return NO_POS;
    if (m->entry != cur_entry) {
        report_error("Mark not in current file");
        return NO_POS;
    }
    return m->anchor.pos;
}

void marks_forget_entry(FileEntry* entry) {
    for (Mark& m : mark_table)
        if (m.entry == entry) m.anchor.pos = NO_POS;
}
