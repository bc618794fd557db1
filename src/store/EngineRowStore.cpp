/*
 * Prepares the column and order lists once, when the store is made, for its engines' statements to
 * reuse, and reports a row changed by another writer.
 */
#include "store/EngineRowStore.h"

#include "errors/DatabaseError.h"
#include "text/Identifier.h"

EngineRowStore::EngineRowStore(TableSchema schema, const QString& table, const QString& quotedTable,
                               const QString& idColumn)
    : RowStore(std::move(schema)), table_(table), quotedTable_(quotedTable) {
    QStringList order;
    for (const QString& column : schema_.orderFields())
        order << quotedIdentifier(column);
    // The id settles ties between rows with equal order fields; without order fields it is the
    // whole order.
    order << idColumn;
    orderBy_ = order.join(u", ");
    QStringList columns;
    for (const FieldDef& f : schema_.fields)
        columns << quotedIdentifier(f.name);
    columnList_ = columns.join(u", ");
}

void EngineRowStore::conflict(RowId id) {
    // Must come before the throw, or the outdated copy would stay in the cache.
    cache_.remove(id);
    throw DatabaseError(DatabaseError::Kind::Conflict,
                        QStringLiteral("Строку изменили или удалили после того, как она была "
                                       "прочитана; изменение не сохранено, строка прочитана "
                                       "заново"));
}
