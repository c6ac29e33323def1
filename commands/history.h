#pragma once
// The three history lists of the command line (search, examine, shell) and
// the history file that keeps the search and shell lists between runs.

#include <string>

struct HistoryList;
extern HistoryList* const search_history;
extern HistoryList* const examine_history;
extern HistoryList* const shell_history;

// The number of entries of each list that a save keeps when JORPHISTSIZE
// does not say.
constexpr int HISTORY_DEFAULT_SIZE = 100;

// Appends text as the newest entry unless it is empty or equal to the
// newest; either way the recall position goes back to after the newest.
void history_add(HistoryList* list, const char* text);
// Notes that a command line was accepted into list during this run.
void history_mark_modified(HistoryList* list);
// Moves the recall position one entry older (direction -1) or newer (+1),
// round past the empty line after the newest; the text there ("" for the
// empty line).
const char* history_step(HistoryList* list, int direction);

// The list the command line recalls from (null for none); its recall
// position goes back to after the newest.
void history_select(HistoryList* list);
HistoryList* history_selected();
// The entry before the selected list's recall position (the newest right
// after history_select), or null.
const char* history_newest();

// The history file's name from JORPHISTFILE or HOME; empty for none.
std::string history_file_name();
void history_load();
// Writes the search and shell lists when either took a line this run. The
// file is written beside the old one and renamed over it, so a failed save
// leaves the old file as it was. 0 when saved or nothing to save, 1 when
// the save failed.
int history_save();

// Every list emptied.
void history_init();
