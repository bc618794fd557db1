#pragma once

#include "store/RowStore.h"

#include <QHash>
#include <QString>

// What the engines' row stores share (sqlite/SqliteRowStore.h,
// pg/PgRowStore.h): the table's name, and its columns and order as their
// statements name them (each name quoted, Identifier.h); the rows read, kept
// in a cache of a bounded size; the refusal of a change to a row that
// another writer changed since it was read.
class EngineRowStore : public RowStore {
public:
    const QString& tableName() const { return table_; }

    void forget() override { cache_.clear(); }
    void forget(RowId id) override { cache_.remove(id); }

protected:
    // `quotedTable`: the table as the statements name it; `idColumn`: the
    // column of the rows' ids (quoted), last in the table's order.
    EngineRowStore(TableSchema schema, const QString& table, const QString& quotedTable,
                   const QString& idColumn);

    // The row is read anew next time; throws the conflict (kind Conflict).
    [[noreturn]] void conflict(RowId id);

    // How many rows the cache keeps before it starts anew.
    static constexpr qsizetype cacheLimit = 4096;

    QString table_;
    QString quotedTable_;
    QString orderBy_;    // the order's columns, then the id's
    QString columnList_; // the fields' columns
    QHash<RowId, Row> cache_;
};
