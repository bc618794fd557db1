// Many rows stored at once (an import): one transaction through the row store.
#include "store/Table.h"

#include "errors/DatabaseError.h"

bool Table::storeRows(const std::vector<Row>& inserts, const std::vector<RowUpdate>& updates,
                      const std::function<bool(int done)>& progress) {
    checkBrowseMode();
    // A value the field cannot hold or its entry rule refuses, or a required
    // field left empty, stops the batch. A change meets the rules only in the
    // fields it changes: what a row held already stays as it was.
    std::vector<const EntryRule*> rules(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i)
        rules[i] = entryRules_.find(fields_[i].name);
    const auto checked = [this, &rules](const Row& values, const Row* read = nullptr) {
        if (values.size() != fields_.size())
            raise(QStringLiteral("Число значений строки (%1) не равно числу полей (%2)")
                      .arg(values.size())
                      .arg(fields_.size()));
        Row row(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const bool entered = !read || i >= read->size() || (*read)[i] != values[i];
            row[i] = rules[i] && entered ? rules[i]->take(fields_[i], values[i])
                                         : coerce(int(i), values[i]);
            refuseEmpty(int(i), row[i], false);
        }
        return row;
    };
    int done = 0;
    bool stopped = false;
    const auto step = [&] { return !progress || progress(++done); };
    try {
        const std::unique_ptr<StoreTransaction> tx = beginTransaction();
        for (const RowUpdate& u : updates) {
            if (u.row < 0 || u.row >= rows_.size())
                throw DatabaseError(DatabaseError::Kind::Conflict,
                                    QStringLiteral("Строки %1 больше нет в таблице; ничего не "
                                                   "изменено")
                                        .arg(u.row + 1));
            const Row row = checked(u.values, &u.read);
            refuseCaseTwins(row, u.read);
            store().update(rows_.id(u.row), u.read, row);
            if (!step()) {
                stopped = true;
                break;
            }
        }
        for (size_t i = 0; i < inserts.size() && !stopped; ++i) {
            const Row row = checked(inserts[i]);
            refuseCaseTwins(row, Row());
            store().insert(row);
            stopped = !step();
        }
        if (stopped)
            tx->rollback();
        else
            tx->commit();
    } catch (const DatabaseError& e) {
        // Nothing of the batch is stored: what the cache kept of it goes too.
        store().forget();
        store().rolledBack(this);
        if (e.kind() == DatabaseError::Kind::Conflict)
            reread(); // another program changed rows: show what is stored now
        raise(e);
    }
    if (stopped) {
        store().forget();
        return false;
    }
    refresh();
    return true;
}

std::vector<Row> Table::readMatching(const QString& field, const QStringList& values,
                                     bool caseInsensitive) {
    checkActive();
    const int f = fieldByName(field).index();
    try {
        return store().readMatching(f, values, caseInsensitive);
    } catch (const DatabaseError& e) {
        raise(e);
    }
}

std::vector<Value> Table::readColumn(const QString& field) {
    checkActive();
    const int f = fieldByName(field).index();
    try {
        return store().readColumn(f);
    } catch (const DatabaseError& e) {
        raise(e);
    }
}
