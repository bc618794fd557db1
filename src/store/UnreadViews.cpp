#include "store/UnreadViews.h"

#include "store/Table.h"

#include <QTimer>
#include <algorithm>

void UnreadViews::add(Table* table) {
    if (std::find(tables().begin(), tables().end(), table) == tables().end())
        tables().push_back(table);
    schedule();
}

void UnreadViews::remove(Table* table) {
    std::erase(tables(), table);
}

std::vector<Table*>& UnreadViews::tables() {
    static std::vector<Table*> list;
    return list;
}

void UnreadViews::schedule() {
    static bool scheduled = false;
    if (scheduled)
        return;
    scheduled = true;
    QTimer::singleShot(retryMs, [] {
        scheduled = false;
        tryAll();
        if (!tables().empty())
            schedule();
    });
}

// A read may run handlers that close, destroy or read other tables: a table
// is tried only while it is still on the list (a destroyed one took itself
// off), and each read takes itself off once it succeeds.
void UnreadViews::tryAll() {
    const std::vector<Table*> now = tables();
    for (Table* table : now)
        if (std::find(tables().begin(), tables().end(), table) != tables().end())
            table->retryRead();
}
