// A view that could not be read: shown empty, never with the rows it showed
// before, and read again by itself or before the next operation that needs
// its rows.
#include "store/Table.h"

#include <QTimer>
#include <algorithm>

// The unread views of tables whose engine does not tell when it can be read
// again (table files, whose reads never wait), tried once a second from the
// event loop while there are any.
class UnreadViews {
public:
    static void add(Table* table) {
        if (std::find(tables().begin(), tables().end(), table) == tables().end())
            tables().push_back(table);
        schedule();
    }
    static void remove(Table* table) { std::erase(tables(), table); }

private:
    static constexpr int retryMs = 1000;

    static std::vector<Table*>& tables() {
        static std::vector<Table*> list;
        return list;
    }
    static void schedule() {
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
    // A read may run handlers that close, destroy or read other tables: a
    // table is tried only while it is still on the list (a destroyed one
    // took itself off), and each read takes itself off once it succeeds.
    static void tryAll() {
        const std::vector<Table*> now = tables();
        for (Table* table : now)
            if (std::find(tables().begin(), tables().end(), table) != tables().end())
                table->retryRead();
    }
};

void Table::markUnread(const DatabaseError& why) {
    rows_.clear();
    unread_ = true;
    unreadError_ = why;
    if (!engine_->tellsWhenReachable())
        UnreadViews::add(this);
    notify(TableChange::Kind::Reset);
}

void Table::forgetUnread() {
    unread_ = false;
    unreadError_.reset();
    UnreadViews::remove(this);
}

void Table::needRows() {
    if (unread_)
        readAgain();
}

void Table::readAgain() {
    checkActive();
    if (!unread_)
        return;
    reload(); // throws while the view cannot be read, the filter's value unknown included
    showFirst();
}

void Table::loseFilter(const DatabaseError& why, std::function<QString()> recover) {
    if (!isOpen())
        return;
    checkBrowseMode();
    recoverFilter_ = std::move(recover);
    markUnread(why);
    fire(AfterScroll);
}

void Table::recoverFilter() {
    if (!recoverFilter_)
        return;
    QString value;
    try {
        value = recoverFilter_();
    } catch (const DatabaseError& e) {
        unreadError_ = e;
        throw;
    }
    filterValue_ = value;
    recoverFilter_ = {};
}

// The second's retry, read as another program's changes are: the rows come
// in and the first of them is current (AfterScroll runs); what its handlers
// meet is told as for those changes.
void Table::retryRead() {
    if (!isOpen() || !unread_) {
        UnreadViews::remove(this);
        return;
    }
    readOutsideReporting();
}
