// A view that could not be read: shown empty, never with the rows it showed
// before, and read again by itself or before the next operation that needs
// its rows.
#include "store/Table.h"

#include "store/UnreadViews.h"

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
