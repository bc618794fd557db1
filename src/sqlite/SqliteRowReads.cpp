// The SQLite side's reads of many rows at once, and its transactions.
#include "sqlite/SqliteRowStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

std::vector<Row> SqliteRowStore::readMatching(int field, const QStringList& values,
                                              bool caseInsensitive) {
    // The values as one JSON array bound to one parameter, however many they
    // are; the rows found through the index of the field (or of its folded
    // key), and sorted into the table's order by SQLite (binary collation,
    // as the table's order has it).
    QSet<QString> wanted;
    for (const QString& v : values)
        wanted.insert(caseInsensitive ? sql::fold(v) : v);
    std::vector<Row> rows;
    if (wanted.isEmpty())
        return rows;
    QJsonArray list;
    for (const QString& v : wanted)
        list.append(v);
    const QString col =
        caseInsensitive ? folded(field) : sql::quoted(schema_.fields.at(size_t(field)).name);
    sql::Statement& st =
        prepared(QStringLiteral(
                     "SELECT %1 FROM %2 WHERE %3 IN (SELECT value FROM json_each(?1)) ORDER BY %4")
                     .arg(columnList_, quotedTable_, col, orderBy_));
    st.bind(1, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    sql::ReadTransaction batch(*conn_);
    while (st.step())
        rows.push_back(rowFrom(st, 0));
    st.reset();
    return rows;
}

std::vector<Value> SqliteRowStore::readColumn(int field) {
    sql::Statement& st = prepared(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
            .arg(sql::quoted(schema_.fields.at(size_t(field)).name), quotedTable_, orderBy_));
    std::vector<Value> values;
    sql::ReadTransaction batch(*conn_);
    while (st.step())
        values.push_back(column(st, 0, field));
    st.reset();
    return values;
}

namespace {

class SqliteTransaction final : public StoreTransaction {
public:
    explicit SqliteTransaction(sql::Connection& conn) : tx_(conn) {}
    void commit() override { tx_.commit(); }
    void rollback() override { tx_.rollback(); }

private:
    sql::Transaction tx_;
};

class SqliteReadScope final : public ReadScope {
public:
    explicit SqliteReadScope(sql::Connection& conn) : tx_(conn) {}
    bool active() const { return tx_.active(); }

private:
    sql::ReadTransaction tx_;
};

} // namespace

std::unique_ptr<StoreTransaction> SqliteRowStore::transaction() {
    return std::make_unique<SqliteTransaction>(*conn_);
}

std::unique_ptr<ReadScope> SqliteRowStore::readScope() {
    auto scope = std::make_unique<SqliteReadScope>(*conn_);
    if (!scope->active())
        return nullptr;
    return scope;
}
