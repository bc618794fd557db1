// Names compared with letter case ignored, and rows found by their exact value.
#include "sqlite/SqliteRowStore.h"

std::optional<QString> SqliteRowStore::caseTwin(int field, const QString& value,
                                                const Value& except) {
    // The folded key's index serves the look-up; the exact value leaves out
    // the row the caller has in hand.
    const QString col = sql::quoted(schema_.fields.at(size_t(field)).name);
    sql::Statement& st =
        prepared(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1 AND %1 IS NOT ?2 ORDER BY %4 "
                                "LIMIT 1")
                     .arg(col, quotedTable_, folded(field), orderBy_));
    st.bind(1, sql::fold(value));
    st.bind(2, except);
    std::optional<QString> found;
    if (st.step() && !st.isNull(0))
        found = st.text(0);
    st.reset();
    return found;
}

int SqliteRowStore::removeExactly(int field, const Value& value) {
    sql::Statement st(*conn_,
                      QStringLiteral("DELETE FROM %1 WHERE %2 = ?1")
                          .arg(quotedTable_, sql::quoted(schema_.fields.at(size_t(field)).name)));
    st.bind(1, value);
    cache_.clear();
    return commit(st);
}

int SqliteRowStore::updateExactly(int field, const Value& value, int setField,
                                  const Value& newValue) {
    return updateRows(
        QStringLiteral("%1 = ?1").arg(sql::quoted(schema_.fields.at(size_t(field)).name)), value,
        setField, newValue);
}

// The transaction keeps every other program out of the file: a read is enough.
bool SqliteRowStore::holdMatching(int field, const Value& value, bool caseInsensitive) {
    return find(field, value, caseInsensitive, std::nullopt).has_value();
}

void SqliteRowStore::lockRow(RowId) {}
