// Names compared with letter case ignored, and rows found by their exact value.
#include "store/SqliteRowStore.h"

std::optional<QString> SqliteRowStore::caseTwin(int field, const QString& value,
                                                const Value& except) {
    // The folded key's index serves the look-up; the exact value leaves out
    // the row the caller has in hand.
    const QString col = sql::quoted(schema_.fields.at(size_t(field)).name);
    // IS NOT also works with a null `except`: a plain <> would then be true for no row. With rows
    // 'salt' and 'SALT', excluding 'SALT' gives 'salt'.
    sql::Statement& st =
        prepared(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1 AND %1 IS NOT ?2 ORDER BY %4 "
                                "LIMIT 1")
                     .arg(col, quotedTable_, folded(field), orderBy_));
    st.bind(1, sql::fold(value));
    st.bind(2, except);
    std::optional<QString> found;
    if (st.step() && !st.isNull(0))
        found = st.text(0);
    // The prepared statement outlives this call; left standing on a row, it would keep its read of
    // the database open.
    st.reset();
    return found;
}

int SqliteRowStore::removeExactly(int field, const Value& value) {
    sql::Statement st(*conn_,
                      QStringLiteral("DELETE FROM %1 WHERE %2 = ?1")
                          .arg(quotedTable_, sql::quoted(schema_.fields.at(size_t(field)).name)));
    st.bind(1, value);
    // The statement does not tell which ids it touched, so the whole cache goes.
    cache_.clear();
    return commit(st);
}

int SqliteRowStore::updateExactly(int field, const Value& value, int setField,
                                  const Value& newValue) {
    // The derived keys are written together with their field, or look-ups and ordering would go by
    // the old text. Each parameter number has a fixed role: with a sort key but no folded key, the
    // statement uses ?1, ?2 and ?4.
    QString sets =
        QStringLiteral("%1 = ?2").arg(sql::quoted(schema_.fields.at(size_t(setField)).name));
    const QString& key = schema_.foldedKeys.at(size_t(setField));
    if (!key.isEmpty())
        sets += QStringLiteral(", %1 = ?3").arg(sql::quoted(key));
    const QString& sort = schema_.sortKeys.at(size_t(setField));
    if (!sort.isEmpty())
        sets += QStringLiteral(", %1 = ?4").arg(sql::quoted(sort));
    sql::Statement st(
        *conn_, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?1")
                    .arg(quotedTable_, sets, sql::quoted(schema_.fields.at(size_t(field)).name)));
    st.bind(1, value);
    st.bind(2, newValue);
    // Bound under the same conditions as above, since SQLite refuses a parameter number beyond the
    // statement's highest.
    if (!key.isEmpty())
        st.bind(3, foldedValue(newValue));
    if (!sort.isEmpty())
        st.bind(4, sortValue(newValue));
    cache_.clear();
    return commit(st);
}
