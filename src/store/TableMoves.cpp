/*
 * Moves the current row in one fixed sequence: settle the pending row, fire BeforeScroll, change
 * rows_, notify Current, fire AfterScroll. Handlers may change the view, so places are looked up
 * again after they run. Callers count displayed rows, which include a row being inserted, while
 * rows_ counts only stored ones; the methods here convert between the two through insertPos_.
 */
#include "store/Table.h"

#include "errors/DatabaseError.h"

// Moving among the displayed rows, finding rows, and reading them by place.

void Table::first() {
    checkBrowseMode();
    needRows();
    fire(BeforeScroll);
    rows_.toFirst();
    notify(TableChange::Kind::Current);
    fire(AfterScroll);
}

void Table::next() {
    moveBy(1);
}

void Table::prior() {
    moveBy(-1);
}

void Table::moveBy(int distance) {
    checkBrowseMode();
    // Already at the end in that direction: no scroll event runs, though a pending row has been
    // settled by now.
    if (distance == 0 || (distance > 0 && rows_.eof()) || (distance < 0 && rows_.bof()))
        return;
    fire(BeforeScroll);
    if (!rows_.moveBy(distance))
        return;
    notify(TableChange::Kind::Current);
    fire(AfterScroll);
}

void Table::moveToRow(int row) {
    checkActive();
    if (row == currentRow() || row < 0 || row >= rowCount())
        return;
    // Remember the target by its id: storing or dropping a pending row may shift rows.
    int viewIndex = row;
    // rows_ does not count the row being inserted. With insertPos_ 2, displayed row 5 is index 4
    // in rows_, while row 1 stays 1.
    if (state_ == State::Insert && row > insertPos_)
        viewIndex = row - 1;
    const RowId target = rows_.id(viewIndex);
    checkBrowseMode();
    const auto away = [&] {
        const int index = rows_.indexOf(target);
        return index >= 0 && index != rows_.current();
    };
    // Settling the pending row may have removed the target from the view or made it current
    // already.
    if (!away())
        return;
    fire(BeforeScroll);
    if (!away()) // what the handlers stored may have moved it
        return;
    rows_.moveTo(rows_.indexOf(target));
    notify(TableChange::Kind::Current);
    fire(AfterScroll);
}

bool Table::locate(const QString& field, const Value& value, bool caseInsensitive) {
    checkBrowseMode();
    needRows();
    const int f = fieldIndex(field);
    if (f < 0)
        raise(QString::fromLatin1(errors::fieldNotFound).arg(field));
    std::optional<RowId> id;
    try {
        id = store().find(f, value, caseInsensitive, activeFilter());
    } catch (const DatabaseError& e) {
        raise(e);
    }
    // The store may find a row that this view does not hold; that counts as not found, and the
    // current row stays.
    if (!id || rows_.indexOf(*id) < 0)
        return false;
    fire(BeforeScroll);
    // Looked up again, as a BeforeScroll handler may have shifted or removed the row.
    const int index = rows_.indexOf(*id);
    if (index < 0)
        return false;
    rows_.moveTo(index);
    notify(TableChange::Kind::Current);
    fire(AfterScroll);
    return true;
}

int Table::displayed(int index) const {
    // With insertPos_ 2, index 1 stays 1 and index 2 becomes 3; -1 for not found passes through.
    if (index >= 0 && state_ == State::Insert && index >= insertPos_)
        return index + 1; // the row being inserted stands before it
    return index;
}

// Searches without settling the pending row or moving, and returns a displayed row number or -1.
int Table::findPrefix(const QString& field, const QString& prefix) {
    checkActive();
    const Field f = fieldByName(field);
    std::optional<RowId> id;
    try {
        id = store().findPrefix(f.index(), prefix, activeFilter());
    } catch (const DatabaseError& e) {
        raise(e);
    }
    return displayed(id ? rows_.indexOf(*id) : -1);
}

int Table::findRow(const QString& field, const Value& value, bool caseInsensitive) {
    checkActive();
    const Field f = fieldByName(field);
    const auto id = store().find(f.index(), value, caseInsensitive, activeFilter());
    return displayed(id ? rows_.indexOf(*id) : -1);
}

// Where a row with this id and these values stands (or would stand) in the view.
int Table::positionFor(RowId id, const Row& row) const {
    // A binary search, so rows_ must already be in the store's order. Among keys 10, 20 and 40, a
    // row with 30 gets place 2.
    return rows_.partitionPoint(
        [&](RowId other) { return store().before(other, readRow(other), id, row); });
}

int Table::rowCount() const {
    return rows_.size() + (state_ == State::Insert ? 1 : 0);
}

int Table::currentRow() const {
    if (state_ == State::Insert)
        return insertPos_;
    return rows_.current();
}

std::optional<RowId> Table::currentRowId() const {
    // A row being inserted has no id until it is posted.
    if (state_ == State::Insert || !rows_.hasCurrent())
        return std::nullopt;
    return rows_.currentId();
}

Value Table::rowValue(int row, int field) {
    if (!isOpen() || row < 0 || row >= rowCount())
        return {};
    // The pending row answers from buffer_, so typed values show before they are stored. With an
    // insert at 2, row 2 is the buffer and row 3 is index 2 in rows_.
    if (state_ == State::Insert) {
        if (row == insertPos_)
            return buffer_.at(size_t(field));
        if (row > insertPos_)
            --row;
    } else if (state_ == State::Edit && row == rows_.current()) {
        return buffer_.at(size_t(field));
    }
    return readRow(rows_.id(row)).at(size_t(field));
}
