#include "sqlite/SqliteRowStore.h"

#include "errors/DatabaseError.h"
#include "store/DerivedKeys.h"
#include "text/SortKey.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>

SqliteRowStore::SqliteRowStore(std::shared_ptr<sql::Connection> conn, const QString& schemaName,
                               const QString& table, TableSchema schema)
    : EngineRowStore(std::move(schema), table, sql::quoted(schemaName) + u'.' + sql::quoted(table),
                     QStringLiteral("rowid")),
      conn_(std::move(conn)), schemaName_(schemaName) {}

sql::Statement& SqliteRowStore::cached(std::optional<sql::Statement>& slot, const QString& text) {
    if (!slot)
        slot.emplace(*conn_, text);
    slot->reset();
    return *slot;
}

sql::Statement& SqliteRowStore::prepared(const QString& text) {
    auto& slot = statements_[text];
    if (!slot)
        slot = std::make_unique<sql::Statement>(*conn_, text);
    slot->reset();
    return *slot;
}

// The field's text case-folded: its key column where the file keeps one,
// else folded as the rows are read.
QString SqliteRowStore::folded(int field) const {
    const QString& key = schema_.foldedKeys.at(size_t(field));
    if (!key.isEmpty())
        return sql::quoted(key);
    return QStringLiteral("casefold(%1)").arg(sql::quoted(schema_.fields.at(size_t(field)).name));
}

QString SqliteRowStore::whereFilter(const std::optional<RowFilter>& filter, int param) const {
    if (!filter)
        return {};
    return QStringLiteral("%1 = ?%2").arg(folded(filter->field)).arg(param);
}

std::vector<RowId> SqliteRowStore::load(const std::optional<RowFilter>& filter) {
    // The ids alone, from the index that serves the filter and the order;
    // of a filtered view, the rows a grid shows first are read in the same
    // read transaction (a dish's rows are all of them), not every match.
    constexpr size_t readAhead = 64;
    sql::ReadTransaction batch(*conn_);
    QString text = QStringLiteral("SELECT rowid FROM ") + quotedTable_;
    if (filter)
        text += QStringLiteral(" WHERE ") + whereFilter(filter, 1);
    text += QStringLiteral(" ORDER BY ") + orderBy_;
    sql::Statement& st = prepared(text);
    if (filter)
        st.bind(1, sql::fold(filter->value));
    std::vector<RowId> ids;
    while (st.step())
        ids.push_back(st.int64(0));
    st.reset();
    if (filter)
        for (size_t i = 0; i < ids.size() && i < readAhead; ++i)
            read(ids[i]);
    return ids;
}

Row SqliteRowStore::rowFrom(sql::Statement& st, int firstColumn) const {
    Row row(schema_.fields.size());
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = column(st, firstColumn + int(i), int(i));
    return row;
}

Value SqliteRowStore::column(sql::Statement& st, int col, int field) const {
    if (st.isNull(col))
        return {};
    switch (schema_.fields[size_t(field)].type) {
    case FieldType::String: {
        const QString s = st.text(col);
        return s.isEmpty() ? Value() : Value(s);
    }
    case FieldType::Integer:
        return Value(std::int32_t(st.int64(col)));
    case FieldType::Currency:
    case FieldType::Float:
        return Value(st.real(col));
    }
    return {};
}

Row SqliteRowStore::read(RowId id) {
    if (auto it = cache_.constFind(id); it != cache_.constEnd())
        return *it;
    if (cache_.size() >= cacheLimit)
        cache_.clear();
    auto& st =
        cached(readSt_,
               QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(columnList_, quotedTable_));
    st.bindInt64(1, id);
    Row row = st.step() ? rowFrom(st, 0) : Row(schema_.fields.size());
    st.reset();
    cache_.insert(id, row);
    return row;
}

std::optional<RowId> SqliteRowStore::find(int field, const Value& value, bool caseInsensitive,
                                          const std::optional<RowFilter>& filter) {
    if (value.isNull())
        return std::nullopt;
    const QString col = sql::quoted(schema_.fields.at(size_t(field)).name);
    // The row found is read in the same step: it is what the caller shows next.
    QString text = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE ").arg(columnList_, quotedTable_);
    text += caseInsensitive ? QStringLiteral("%1 = ?1").arg(folded(field))
                            : QStringLiteral("%1 = ?1").arg(col);
    if (filter)
        text += QStringLiteral(" AND ") + whereFilter(filter, 2);
    text += QStringLiteral(" ORDER BY %1 LIMIT 1").arg(orderBy_);
    sql::Statement& st = prepared(text);
    st.bind(1, caseInsensitive ? Value(sql::fold(value.asString())) : value);
    if (filter)
        st.bind(2, sql::fold(filter->value));
    std::optional<RowId> found;
    if (st.step()) {
        found = st.int64(0);
        cache_.insert(*found, rowFrom(st, 1));
    }
    st.reset();
    return found;
}

std::optional<RowId> SqliteRowStore::findPrefix(int field, const QString& prefix,
                                                const std::optional<RowFilter>& filter) {
    // The folded values from the prefix up to the prefix followed by the
    // highest character: a range of the key's index. Over a whole table
    // ordered by one column, the first in order is that column's least value
    // in the range, read from the index alone; the row is then found by it.
    // A field that orders the table alphabetically is matched on its sort
    // key (ё as е), whose index is the table's order: the first in the range
    // is the first in order.
    const bool sorted = field == schema_.sortedField();
    const QString range =
        QStringLiteral("%1 >= ?1 AND %1 < ?2")
            .arg(sorted ? sql::quoted(schema_.sortKeys.at(size_t(field))) : folded(field));
    const bool byLeast = schema_.sortedField() < 0 && !filter && schema_.keyFields.size() <= 1;
    const QString orderColumn = schema_.keyFields.isEmpty()
                                    ? QStringLiteral("rowid")
                                    : sql::quoted(schema_.keyFields.first());
    QString text;
    if (byLeast) {
        text = QStringLiteral("SELECT rowid FROM %1 WHERE %2 = (SELECT min(%2) FROM %1 WHERE %3) "
                              "ORDER BY rowid LIMIT 1")
                   .arg(quotedTable_, orderColumn, range);
    } else {
        text = QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(quotedTable_, range);
        if (filter)
            text += QStringLiteral(" AND ") + whereFilter(filter, 3);
        text += QStringLiteral(" ORDER BY %1 LIMIT 1").arg(orderBy_);
    }
    sql::Statement& st = prepared(text);
    const QString low = sorted ? sortKey(prefix) : sql::fold(prefix);
    st.bind(1, low);
    static constexpr char32_t highest = 0x10FFFF;
    st.bind(2, low + QString::fromUcs4(&highest, 1));
    if (filter)
        st.bind(3, sql::fold(filter->value));
    std::optional<RowId> found;
    if (st.step())
        found = st.int64(0);
    st.reset();
    return found;
}

// Runs a bound statement as one committed transaction; how many rows it changed.
int SqliteRowStore::commit(sql::Statement& st) {
    sql::Transaction tx(*conn_);
    st.run();
    const int changed = sqlite3_changes(conn_->handle());
    st.reset();
    tx.commit();
    return changed;
}

RowId SqliteRowStore::insert(const Row& row) {
    // The new id is one above the highest the file has ever held, taken in the
    // same statement that writes the row, which is the transaction's first.
    QStringList cols, params;
    for (size_t i = 0; i < schema_.fields.size(); ++i) {
        cols << sql::quoted(schema_.fields[i].name);
        params << QStringLiteral("?%1").arg(i + 1);
    }
    const int n = int(schema_.fields.size());
    for (size_t i = 0; i < schema_.fields.size(); ++i) {
        if (schema_.foldedKeys[i].isEmpty())
            continue;
        cols << sql::quoted(schema_.foldedKeys[i]);
        params << QStringLiteral("?%1").arg(n + int(i) + 1);
    }
    for (size_t i = 0; i < schema_.fields.size(); ++i) {
        if (schema_.sortKeys[i].isEmpty())
            continue;
        cols << sql::quoted(schema_.sortKeys[i]);
        params << QStringLiteral("?%1").arg(2 * n + int(i) + 1);
    }
    const QString schema = sql::quoted(schemaName_);
    auto& st = cached(insertSt_,
                      QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES ((SELECT max(coalesce(("
                                     "SELECT max(rowid) FROM %1), 0), (SELECT user_version FROM "
                                     "%3.pragma_user_version)) + 1), %4)")
                          .arg(quotedTable_, cols.join(u", "), schema, params.join(u", ")));
    sql::Transaction tx(*conn_);
    for (size_t i = 0; i < row.size(); ++i) {
        st.bind(int(i) + 1, row[i]);
        if (!schema_.foldedKeys[i].isEmpty())
            st.bind(n + int(i) + 1, derivedkeys::foldedValue(row[i]));
        if (!schema_.sortKeys[i].isEmpty())
            st.bind(2 * n + int(i) + 1, derivedkeys::sortValue(row[i]));
    }
    st.run();
    st.reset();
    const RowId id = sqlite3_last_insert_rowid(conn_->handle());
    if (id > std::numeric_limits<std::int32_t>::max())
        throw DatabaseError(DatabaseError::Kind::Full,
                            QStringLiteral("Номера строк таблицы исчерпаны; ничего не изменено"));
    // The header keeps the highest id ever given (a pragma takes no parameters;
    // the text holds a number this function made).
    conn_->exec(
        QStringLiteral("PRAGMA %1.user_version = %2").arg(schema).arg(id).toUtf8().constData());
    tx.commit();
    cache_.insert(id, row);
    return id;
}

// "col IS ?n AND ..." over every field: the row holds what was read. Each
// column is converted as reading it converts (column()), so that a value
// another program stored (an empty text, a number in a text column) compares
// equal to what the view made of it.
QString SqliteRowStore::guard(int firstParam) const {
    QStringList parts;
    for (size_t i = 0; i < schema_.fields.size(); ++i) {
        const QString col = sql::quoted(schema_.fields[i].name);
        QString read;
        switch (schema_.fields[i].type) {
        case FieldType::String:
            read = QStringLiteral("nullif(CAST(%1 AS TEXT), '')").arg(col);
            break;
        case FieldType::Integer:
            read = QStringLiteral("CAST(%1 AS INTEGER)").arg(col);
            break;
        case FieldType::Currency:
        case FieldType::Float:
            read = QStringLiteral("CAST(%1 AS REAL)").arg(col);
            break;
        }
        parts << QStringLiteral("%1 IS ?%2").arg(read).arg(firstParam + int(i));
    }
    return parts.join(QStringLiteral(" AND "));
}

void SqliteRowStore::bindGuard(sql::Statement& st, int firstParam, const Row& read) const {
    for (size_t i = 0; i < read.size(); ++i)
        st.bind(firstParam + int(i), read[i]);
}

// Only the columns that changed are written (with their keys), so that an
// index over a column left alone is not touched; the guard still holds the
// whole row to what was read.
void SqliteRowStore::update(RowId id, const Row& read, const Row& row) {
    QStringList sets;
    const int n = int(schema_.fields.size());
    std::vector<int> changed;
    for (int i = 0; i < n; ++i)
        if (!(row[size_t(i)] == read[size_t(i)]))
            changed.push_back(i);
    if (changed.empty()) // nothing new: the row is still checked against what was read
        sets << QStringLiteral("rowid = rowid");
    for (int i : changed) {
        sets << QStringLiteral("%1 = ?%2")
                    .arg(sql::quoted(schema_.fields[size_t(i)].name))
                    .arg(i + 1);
        if (!schema_.foldedKeys[size_t(i)].isEmpty())
            sets << QStringLiteral("%1 = ?%2")
                        .arg(sql::quoted(schema_.foldedKeys[size_t(i)]))
                        .arg(2 * n + 2 + i);
        if (!schema_.sortKeys[size_t(i)].isEmpty())
            sets << QStringLiteral("%1 = ?%2")
                        .arg(sql::quoted(schema_.sortKeys[size_t(i)]))
                        .arg(3 * n + 2 + i);
    }
    const int idParam = n + 1;
    auto& st = prepared(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3 AND %4")
                            .arg(quotedTable_, sets.join(u", "))
                            .arg(idParam)
                            .arg(guard(idParam + 1)));
    for (int i : changed) {
        st.bind(i + 1, row[size_t(i)]);
        if (!schema_.foldedKeys[size_t(i)].isEmpty())
            st.bind(2 * n + 2 + i, derivedkeys::foldedValue(row[size_t(i)]));
        if (!schema_.sortKeys[size_t(i)].isEmpty())
            st.bind(3 * n + 2 + i, derivedkeys::sortValue(row[size_t(i)]));
    }
    st.bindInt64(idParam, id);
    bindGuard(st, idParam + 1, read);
    cache_.remove(id);
    if (commit(st) == 0)
        conflict(id);
    cache_.insert(id, row);
}

void SqliteRowStore::remove(RowId id, const Row& read) {
    auto& st = cached(
        deleteSt_,
        QStringLiteral("DELETE FROM %1 WHERE rowid = ?1 AND %2").arg(quotedTable_, guard(2)));
    st.bindInt64(1, id);
    bindGuard(st, 2, read);
    cache_.remove(id);
    if (commit(st) == 0)
        conflict(id);
}

int SqliteRowStore::removeWhere(int field, const QString& value) {
    sql::Statement st(*conn_, QStringLiteral("DELETE FROM %1 WHERE %2")
                                  .arg(quotedTable_, whereFilter(RowFilter{field, value}, 1)));
    st.bind(1, sql::fold(value));
    cache_.clear();
    return commit(st);
}

int SqliteRowStore::updateWhere(int field, const QString& value, int setField,
                                const Value& newValue) {
    return updateRows(whereFilter(RowFilter{field, value}, 1), Value(sql::fold(value)), setField,
                      newValue);
}

// Sets one field, and its folded key where the file keeps one, in every row
// that `where` (whose one parameter is ?1, bound to `whereValue`) picks.
int SqliteRowStore::updateRows(const QString& where, const Value& whereValue, int setField,
                               const Value& newValue) {
    QString sets =
        QStringLiteral("%1 = ?2").arg(sql::quoted(schema_.fields.at(size_t(setField)).name));
    const QString& key = schema_.foldedKeys.at(size_t(setField));
    if (!key.isEmpty())
        sets += QStringLiteral(", %1 = ?3").arg(sql::quoted(key));
    const QString& sort = schema_.sortKeys.at(size_t(setField));
    if (!sort.isEmpty())
        sets += QStringLiteral(", %1 = ?4").arg(sql::quoted(sort));
    sql::Statement st(*conn_,
                      QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quotedTable_, sets, where));
    st.bind(1, whereValue);
    st.bind(2, newValue);
    if (!key.isEmpty())
        st.bind(3, derivedkeys::foldedValue(newValue));
    if (!sort.isEmpty())
        st.bind(4, derivedkeys::sortValue(newValue));
    cache_.clear();
    return commit(st);
}
