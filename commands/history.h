#pragma once
// Command history lists (search, examine, shell) and the history file.

struct HistoryList;
extern HistoryList* const examine_history;

void history_add(HistoryList* list, const char* text);
void history_load();
void history_save();
