// A change refused because another writer changed or deleted the row since
// it was read: the view read anew, and the error that tells what happened
// to the row, field by field (RowConflict).
#include "store/Table.h"

#include "errors/DatabaseError.h"

#include <algorithm>

bool Table::storedAsRead() const {
    if (state_ != State::Edit)
        return true;
    const RowId id = rows_.currentId();
    store().forget(id); // the row as stored now, not as the cache holds it
    const std::optional<Row> now = storedRow(id);
    if (!now || now->size() != original_.size())
        return false;
    for (size_t i = 0; i < now->size(); ++i)
        if (!RowConflict::same((*now)[i], original_[i]))
            return false;
    return true;
}

// The row changed on disk since it was read: the pending change is dropped
// and the view shows what is stored now. The handlers of a move run when
// another row is current now, as after any move.
DatabaseError Table::afterConflict(const DatabaseError& error, RowId row, Row read, Row typed,
                                   RowConflict::Change change) {
    const bool inserting = state_ == State::Insert;
    const RowId none = -1; // ids are positive
    const RowId before = !inserting && rows_.hasCurrent() ? rows_.currentId() : none;
    reread();
    const RowId after = rows_.hasCurrent() ? rows_.currentId() : none;
    DatabaseError raised = error;
    // What was read is unknown when the change was refused before the row
    // was read (a handler's refusal): only a row that is gone is told then.
    if (read.size() != fields_.size() || typed.size() != read.size())
        read.clear();
    if (const std::optional<Row> now = row != 0 ? storedRow(row) : std::nullopt)
        raised = conflictError(error, row, read, read.empty() ? read : typed, *now, change);
    if (raised.detail() != error.detail()) {
        // Another writer changed the stored row: what follows such changes
        // (a name remembered for a rename, a report drawn from the rows)
        // hears of it as of any change read from outside.
        notify(TableChange::Kind::Refreshing);
        notify(TableChange::Kind::Refreshed);
    }
    if (inserting || before != after) {
        try {
            fire(AfterScroll);
        } catch (const std::exception& e) {
            // The conflict is the error the caller hears of; what the move's
            // handlers met is told as a change from outside is.
            reportOutside(e);
        }
    }
    return raised;
}

// What the guard's refusal of a change of `row` says once the row is read
// anew: when it no longer holds what was read, whether it was changed or
// deleted and by whom, with each field's value as read, as the change
// would have stored it and as stored now (none when `read` is empty).
// Otherwise (a handler refused the change) the error stands as it is.
DatabaseError Table::conflictError(const DatabaseError& error, RowId row, const Row& read,
                                   const Row& typed, const Row& now,
                                   RowConflict::Change change) const {
    auto conflict = std::make_shared<RowConflict>();
    conflict->table = name_;
    conflict->change = change;
    conflict->byProgram = engine_->oneCopyAtATime();
    conflict->shown = rows_.indexOf(row) >= 0;
    // A row that is gone reads as all empty; a stored row has its required values.
    conflict->gone = !conflict->shown && !now.empty() &&
                     std::all_of(now.begin(), now.end(), [](const Value& v) { return v.isNull(); });
    bool changed = conflict->gone;
    for (size_t i = 0; i < read.size() && i < now.size(); ++i) {
        conflict->fields.push_back({fields_[i].name, fields_[i].type, read[i], typed[i],
                                    conflict->gone ? Value() : now[i]});
        changed = changed || conflict->changedThere(conflict->fields.back());
    }
    if (!changed)
        return error;
    const bool program = conflict->byProgram;
    QString message;
    if (conflict->gone) {
        message = QStringLiteral("Строку изменили или удалили после того, как она была прочитана: "
                                 "её %1; изменение не сохранено")
                      .arg(program ? QStringLiteral("удалила другая программа")
                                   : QStringLiteral("удалили на другом рабочем месте"));
    } else {
        message = QStringLiteral("Строку изменили после того, как она была прочитана: её %1; %2")
                      .arg(program ? QStringLiteral("изменила другая программа")
                                   : QStringLiteral("изменили на другом рабочем месте"),
                           change == RowConflict::Change::Delete
                               ? QStringLiteral("она не удалена")
                               : QStringLiteral("изменение не сохранено"));
        if (!conflict->shown)
            message += QStringLiteral(", и строки больше нет среди показанных");
    }
    return DatabaseError(DatabaseError::Kind::Conflict, message).withDetail(std::move(conflict));
}

// The row as stored now (all empty when it is gone), or nothing when it
// cannot be read now.
std::optional<Row> Table::storedRow(RowId id) const {
    try {
        return store().read(id);
    } catch (const DatabaseError&) {
        return std::nullopt; // unreadable now: the store's own words stand
    }
}
