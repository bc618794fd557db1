/*
 * Keeps at most one pending row, whose values sit in buffer_ while state_ is Edit or Insert; rows_
 * holds just the ids of stored rows in view order. post() writes the buffer to the store and then
 * puts the id where the new values sort, cancel() throws the buffer away, and remove() deletes the
 * current stored row. Batch changes first settle the pending row through checkBrowseMode(), then
 * write through changeRows(). Store errors leave through raise(), and a conflict first passes
 * through afterConflict().
 */
#include "store/Table.h"

#include "errors/DatabaseError.h"

// Changing rows: the edit and insert states, storing and dropping the
// pending row, deleting, and the changes of many rows at once.

void Table::checkBrowseMode() {
    checkActive();
    if (state_ == State::Edit || state_ == State::Insert) {
        // Comes before modified_ is tested, because text still held by a control may be what
        // modifies the row. An untouched row is cancelled, so an insert in which nothing was typed
        // leaves nothing in the store.
        notify(TableChange::Kind::UpdateRecord);
        if (modified_)
            post();
        else
            cancel();
    }
}

void Table::edit() {
    checkActive();
    // A row already pending keeps its buffer; reading it again would lose what was typed.
    if (state_ != State::Browse)
        return;
    needRows();
    if (rows_.empty()) {
        insert();
        return;
    }
    buffer_ = readRow(rows_.currentId());
    // Stays as read while buffer_ takes the typed values: post() hands both to the store, and
    // storedAsRead() compares against this copy.
    original_ = buffer_;
    modified_ = false;
    state_ = State::Edit;
    notify(TableChange::Kind::State);
}

void Table::insert() {
    checkBrowseMode();
    needRows();
    fire(BeforeScroll);
    // The position is taken after BeforeScroll, so a handler that moves the current row also moves
    // the place of the new one. With no current row it goes to 0.
    startInsert(rows_.current() < 0 ? 0 : rows_.current());
}

void Table::append() {
    checkBrowseMode();
    needRows();
    fire(BeforeScroll);
    startInsert(rows_.size());
}

void Table::startInsert(int position) {
    // Sent while state_ is still the old one, so rowCount() has not grown yet. With three rows and
    // position 1, observers see 3 now and 4 at RowInserted. The new row gets no id in rows_;
    // insertPos_ alone places it.
    notify(TableChange::Kind::RowAboutToBeInserted, position);
    buffer_.assign(fields_.size(), Value());
    modified_ = false;
    insertPos_ = position;
    state_ = State::Insert;
    rows_.leaveEnds();
    notify(TableChange::Kind::RowInserted, position);
    notify(TableChange::Kind::State);
    fire(AfterInsert);
    fire(AfterScroll);
}

void Table::post() {
    checkActive();
    if (state_ == State::Browse)
        raise(QString::fromLatin1(errors::notEditing));
    notify(TableChange::Kind::UpdateRecord);
    // A missing required value throws here with state_ and buffer_ untouched, so the user can fill
    // the field and post again.
    for (size_t i = 0; i < fields_.size(); ++i)
        refuseEmpty(int(i), buffer_[i], true);
    fire(BeforeStore);
    if (state_ == State::Browse)
        return; // what the question's handlers did dropped the row
    // Taken before the store is touched: state_ and the view change below, and both the
    // repositioning and the way back after a failed AfterPost need the old place.
    const bool inserting = state_ == State::Insert;
    const int oldIndex = inserting ? insertPos_ : rows_.current();
    // A post whose AfterPost handler changes other tables (a dish renamed with
    // its ingredient rows) is one transaction with those changes.
    std::unique_ptr<StoreTransaction> joint;
    RowId id = 0;
    try {
        refuseCaseTwins(buffer_, inserting ? Row() : original_);
        // Begun before BeforePost runs, so that handler's changes also stand or fall with the row.
        // With no listener on either event, no joint transaction is made.
        if (BeforePost || AfterPost)
            joint = beginTransaction();
        fire(BeforePost);
        if (inserting) {
            id = store().insert(buffer_);
        } else {
            id = rows_.currentId();
            store().update(id, original_, buffer_);
        }
    } catch (const DatabaseError& e) {
        // Ends the uncommitted transaction before observers are told and before afterConflict()
        // reads the view again.
        joint.reset();
        if (e.kind() == DatabaseError::Kind::KeyViolation && !store().schema().keyFields.isEmpty())
            notify(TableChange::Kind::FocusField, currentRow(),
                   fieldIndex(store().schema().keyFields.first()));
        if (e.kind() == DatabaseError::Kind::CaseTwin)
            notify(TableChange::Kind::FocusField, currentRow(), fieldIndex(e.field()));
        // An insert has no stored row to compare, so it passes id 0 and empty rows, and the
        // store's error comes back as it is. For an edit, the values are passed as copies, which
        // outlive the rereading of the view.
        if (e.kind() == DatabaseError::Kind::Conflict)
            raise(inserting ? afterConflict(e, 0, {}, {}, RowConflict::Change::Post)
                            : afterConflict(e, rows_.currentId(), original_, buffer_,
                                            RowConflict::Change::Post));
        raise(e);
    }
    const State oldState = state_;
    const Row pending = buffer_;
    // The id leaves the view before its new place is sought: standing at its old place with new
    // values, it could break the order that positionFor() relies on.
    if (!inserting)
        rows_.erase(oldIndex);
    posted_ = buffer_;
    postedFields_ = fields_;
    int index = oldIndex;
    // A row that fails the active filter is stored but not shown; index then stays at the old
    // place, where the view settles.
    postedCurrent_ = store().matches(buffer_, activeFilter());
    if (postedCurrent_) {
        index = positionFor(id, buffer_);
        rows_.insert(index, id);
    }
    state_ = State::Browse;
    buffer_.clear();
    modified_ = false;
    rows_.settle(index);
    // Only an edited row that kept its place can be told as a single changed row. One that sorts
    // from 2 to 5, an insert, or a row the filter now hides is told as Reset.
    if (!inserting && postedCurrent_ && index == oldIndex) {
        notify(TableChange::Kind::RowChanged, index);
        notify(TableChange::Kind::State);
    } else {
        notify(TableChange::Kind::Reset);
    }
    if (!joint) {
        fire(AfterPost);
        return;
    }
    // Compared after a failure to see whether the handler added or removed rows in this view.
    const int viewSize = rows_.size();
    try {
        fire(AfterPost);
        joint->commit();
    } catch (...) {
        // Neither the row nor what the handler changed is stored: the other
        // tables read their rows anew, and this row is pending again.
        joint->rollback();
        store().rolledBack(this);
        store().forget();
        // Put back as it was, unless the handler moved things (then read anew).
        const bool unmoved = state_ == State::Browse && rows_.size() == viewSize &&
                             (!postedCurrent_ || (index < rows_.size() && rows_.id(index) == id));
        if (unmoved) {
            // Undoes the repositioning in reverse. If B in A B C was edited to sort last, erasing
            // at 2 gives A C and inserting at 1 gives A B C again. An insert returns only as the
            // buffer, without an id.
            if (postedCurrent_)
                rows_.erase(index);
            if (!inserting)
                rows_.insert(oldIndex, id);
            rows_.settle(oldIndex);
            rows_.leaveEnds();
            buffer_ = pending;
            // Marks the row as unsaved, so that checkBrowseMode() posts it again instead of
            // cancelling it.
            modified_ = true;
            state_ = oldState;
            insertPos_ = oldIndex;
            notify(TableChange::Kind::Reset);
        } else {
            reread();
        }
        throw;
    }
}

void Table::cancel() {
    if (!isOpen() || state_ == State::Browse)
        return;
    const bool inserting = state_ == State::Insert;
    // Read before state_ changes: during an insert this is insertPos_, afterwards it would be the
    // place of a stored row.
    const int row = currentRow();
    if (inserting)
        notify(TableChange::Kind::RowAboutToBeRemoved, row);
    state_ = State::Browse;
    buffer_.clear();
    modified_ = false;
    if (inserting) {
        rows_.settle(insertPos_);
        notify(TableChange::Kind::RowRemoved, row);
        notify(TableChange::Kind::State);
        // Only a cancelled insert changes which row is current; a cancelled edit stays on its row,
        // so no scroll event runs for it.
        fire(AfterScroll);
    } else {
        notify(TableChange::Kind::RowChanged, row);
        notify(TableChange::Kind::State);
    }
}

void Table::remove() {
    checkActive();
    // The pending row was never stored, so dropping it is enough and BeforeDelete does not run.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    needRows();
    if (rows_.empty())
        raise(QString::fromLatin1(errors::emptyDataset));
    // The BeforeDelete handler's changes (a dish's ingredient rows deleted)
    // and this delete are one transaction, which holds the row first: a row
    // another workstation is adding under it (holdMatching) is then either
    // stored before the handler looks, or refused.
    std::unique_ptr<StoreTransaction> joint;
    int index = -1;
    Row read;
    const auto undo = [&] {
        if (joint) {
            joint->rollback();
            store().rolledBack(this);
        }
    };
    if (BeforeDelete) {
        joint = beginTransaction();
        try {
            if (rows_.hasCurrent())
                store().lockRow(rows_.currentId());
            fire(BeforeDelete);
        } catch (...) {
            undo();
            throw;
        }
    }
    try {
        // Checked again because the BeforeDelete handler may have emptied or moved the view; the
        // index is likewise read only now.
        if (!rows_.hasCurrent())
            raise(QString::fromLatin1(errors::emptyDataset));
        index = rows_.current();
        const RowId id = rows_.id(index);
        // Read from the stored row and not from buffer_, which during an edit may hold typed
        // values that the store never had.
        read = readRow(id);
        store().remove(id, read);
        if (joint)
            joint->commit();
    } catch (const DatabaseError& e) {
        undo();
        // A delete has no typed values, so the values read serve as both.
        if (e.kind() == DatabaseError::Kind::Conflict)
            raise(afterConflict(e, index >= 0 ? rows_.id(index) : 0, read, read,
                                RowConflict::Change::Delete));
        raise(e);
    } catch (...) {
        undo();
        throw;
    }
    // The view changes only once the delete has succeeded, so a failure before this leaves rows_
    // as it was.
    notify(TableChange::Kind::RowAboutToBeRemoved, index);
    rows_.erase(index);
    state_ = State::Browse;
    buffer_.clear();
    modified_ = false;
    rows_.settle(index);
    notify(TableChange::Kind::RowRemoved, index);
    notify(TableChange::Kind::State);
    fire(AfterScroll);
}

int Table::removeWhere(const QString& field, const QString& value) {
    return removeRows(field, Value(value), RowMatch::Folded);
}

int Table::updateWhere(const QString& field, const QString& value, const QString& setField,
                       const Value& newValue) {
    return updateRows(field, Value(value), RowMatch::Folded, setField, newValue);
}

int Table::removeRows(const QString& field, const Value& value, RowMatch match) {
    // Settles the pending row first; if it cannot be posted, the error leaves before any row is
    // deleted.
    checkBrowseMode();
    const int f = fieldByName(field).index();
    return changeRows([&] {
        // An exact match compares with the value itself, a folded one with its text.
        return match == RowMatch::Exact ? store().removeExactly(f, value)
                                        : store().removeWhere(f, value.asString());
    });
}

int Table::updateRows(const QString& field, const Value& value, RowMatch match,
                      const QString& setField, const Value& newValue) {
    checkBrowseMode();
    const int f = fieldByName(field).index();
    const int target = fieldByName(setField).index();
    // Converted and checked once before the write, so an empty value for a required field refuses
    // the whole batch with no row changed.
    const Value v = coerce(target, newValue);
    refuseEmpty(target, v, true);
    return changeRows([&] {
        return match == RowMatch::Exact ? store().updateExactly(f, value, target, v)
                                        : store().updateWhere(f, value.asString(), target, v);
    });
}

// Runs one batch write and returns the count that it reports. After a store error afterBatch()
// does not run.
int Table::changeRows(const std::function<int()>& write) {
    int n = 0;
    try {
        n = write();
    } catch (const DatabaseError& e) {
        raise(e);
    }
    afterBatch();
    return n;
}

void Table::refuseEmpty(int field, const Value& value, bool focus) {
    const FieldDef& def = fields_.at(size_t(field));
    if (!value.isNull() || !def.required)
        return;
    // Sent before the throw, so the control can take the user to the field before the caller
    // handles the error.
    if (focus)
        notify(TableChange::Kind::FocusField, currentRow(), field);
    throw DatabaseError(DatabaseError::Kind::Required,
                        QString::fromLatin1(errors::fieldRequired).arg(def.name), def.name);
}
