// Command history. Placeholder: nothing is kept, loaded or saved.
#include "commands/history.h"

struct HistoryList {};
static HistoryList examine_list;
HistoryList* const examine_history = &examine_list;

void history_add(HistoryList*, const char*) {}
void history_load() {}
void history_save() {}
