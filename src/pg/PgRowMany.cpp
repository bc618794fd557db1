// The server's side: many rows at once, names compared with letter case
// ignored, transactions, and the keys other tools left stale.
#include "pg/PgRowStore.h"

#include "pg/PgQuote.h"
#include "pg/PgSchema.h"
#include "pg/PgSession.h"
#include "store/DerivedKeys.h"
#include "text/CaseFold.h"
#include "text/SortKey.h"

#include <QSet>

namespace {

QString q(const QString& name) {
    return pg::quotedName(name);
}

QString idColumn() {
    return q(QString::fromLatin1(pgschema::idColumn));
}

// How many stale rows one statement derives the keys of.
constexpr int deriveBatch = 2000;

} // namespace

std::vector<Row> PgRowStore::readMatching(int field, const QStringList& values,
                                          bool caseInsensitive) {
    QSet<QString> wanted;
    for (const QString& v : values)
        wanted.insert(caseInsensitive ? caseFold(v) : v);
    std::vector<Row> rows;
    if (wanted.isEmpty())
        return rows;
    const QString& key = schema_.foldedKeys.at(size_t(field));
    // Without a folded key, every row is read and its field folded here.
    const bool everyRow = caseInsensitive && key.isEmpty();
    QString text = QStringLiteral("SELECT %1 FROM %2").arg(columnList_, quotedTable_);
    pg::Params params;
    if (!everyRow) {
        text += QStringLiteral(" WHERE %1 = ANY($1::text[])")
                    .arg(caseInsensitive ? q(key) : q(schema_.fields.at(size_t(field)).name));
        params.addTextArray(QStringList(wanted.begin(), wanted.end()));
    }
    text += QStringLiteral(" ORDER BY ") + orderBy_;
    const pg::Result r = session_->exec(text, params);
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        Row values = rowFrom(r.get(), row, 0);
        const Value& v = values[size_t(field)];
        if (!everyRow || (!v.isNull() && wanted.contains(caseFold(v.asString()))))
            rows.push_back(std::move(values));
    }
    return rows;
}

std::vector<Value> PgRowStore::readColumn(int field) {
    const pg::Result r =
        session_->exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                           .arg(q(schema_.fields.at(size_t(field)).name), quotedTable_, orderBy_));
    std::vector<Value> values;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        values.push_back(column(r.get(), row, 0, field));
    return values;
}

// The ids of every row whose field equals value, letter case ignored.
std::vector<RowId> PgRowStore::idsOf(int field, const QString& value) {
    return select({{field, Value(value), Match::Kind::Folded}});
}

// The rows whose field equals value with letter case ignored, as a
// condition of one statement: by the field's folded key; empty when the
// table keeps none (the rows are then found first).
QString PgRowStore::foldedWhere(int field, const QString& value, pg::Params& params) const {
    const QString& key = schema_.foldedKeys.at(size_t(field));
    if (key.isEmpty())
        return {};
    params.add(caseFold(value));
    return QStringLiteral("%1 = $%2").arg(q(key)).arg(params.count());
}

int PgRowStore::removeWhere(int field, const QString& value) {
    cache_.clear();
    pg::Params params;
    if (const QString where = foldedWhere(field, value, params); !where.isEmpty())
        return PgSession::changed(session_->change(
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedTable_, where), params));
    pg::Transaction tx(*session_);
    const std::vector<RowId> ids = idsOf(field, value);
    const pg::Result r = session_->exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ANY($1::bigint[])").arg(quotedTable_, idColumn()),
        pg::Params().addIdArray(ids));
    tx.commit();
    return PgSession::changed(r);
}

int PgRowStore::updateWhere(int field, const QString& value, int setField, const Value& newValue) {
    cache_.clear();
    pg::Params params;
    if (const QString where = foldedWhere(field, value, params); !where.isEmpty())
        return setWhere(where, params, setField, newValue);
    pg::Transaction tx(*session_);
    const int n = setWhere(QStringLiteral("%1 = ANY($1::bigint[])").arg(idColumn()),
                           pg::Params().addIdArray(idsOf(field, value)), setField, newValue);
    tx.commit();
    return n;
}

// Sets one field, and its keys, in every row that `where` (whose parameters
// `params` holds) picks: one statement, in the caller's transaction or its own.
int PgRowStore::setWhere(const QString& where, pg::Params params, int setField,
                         const Value& newValue) {
    const QStringList sets = setsOf(size_t(setField), newValue, params);
    cache_.clear();
    return PgSession::changed(session_->change(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quotedTable_, sets.join(u", "), where),
        params));
}

std::optional<QString> PgRowStore::caseTwin(int field, const QString& value, const Value& except) {
    const QString col = q(schema_.fields.at(size_t(field)).name);
    const QString& key = schema_.foldedKeys.at(size_t(field));
    if (key.isEmpty()) { // no folded key: every name is folded here
        const QString wanted = caseFold(value);
        for (const Value& v : readColumn(field))
            if (!v.isNull() && !(v == except) && caseFold(v.asString()) == wanted)
                return v.asString();
        return std::nullopt;
    }
    const pg::Result r = session_->exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1 AND %1 IS DISTINCT FROM $2 ORDER BY %4 "
                       "LIMIT 1")
            .arg(col, quotedTable_, q(key), orderBy_),
        pg::Params().add(caseFold(value)).add(except));
    if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0))
        return std::nullopt;
    return pg::text(r.get(), 0, 0);
}

// Held for share: another workstation's delete or rename of these rows
// waits for this transaction, and one under way is waited for and then
// seen (the rows it deleted or renamed are not found).
bool PgRowStore::holdMatching(int field, const Value& value, bool caseInsensitive) {
    if (value.isNull())
        return false;
    const QString col = q(schema_.fields.at(size_t(field)).name);
    const QString& key = schema_.foldedKeys.at(size_t(field));
    if (!caseInsensitive) {
        const pg::Result r = session_->exec(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = $1 FOR SHARE").arg(quotedTable_, col),
            pg::Params().add(value));
        return PQntuples(r.get()) > 0;
    }
    if (key.isEmpty()) { // no folded key: every row is held, and folded here
        const pg::Result r =
            session_->exec(QStringLiteral("SELECT %1 FROM %2 FOR SHARE").arg(col, quotedTable_));
        const QString wanted = caseFold(value.asString());
        for (int row = 0; row < PQntuples(r.get()); ++row)
            if (!PQgetisnull(r.get(), row, 0) && caseFold(pg::text(r.get(), row, 0)) == wanted)
                return true;
        return false;
    }
    const pg::Result r = session_->exec(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = $1 FOR SHARE").arg(quotedTable_, q(key)),
        pg::Params().add(caseFold(value.asString())));
    return PQntuples(r.get()) > 0;
}

void PgRowStore::lockRow(RowId id) {
    session_->exec(
        QStringLiteral("SELECT 1 FROM %1 WHERE %2 = $1 FOR UPDATE").arg(quotedTable_, idColumn()),
        pg::Params().add(id));
}

int PgRowStore::removeExactly(int field, const Value& value) {
    cache_.clear();
    return PgSession::changed(
        session_->change(QStringLiteral("DELETE FROM %1 WHERE %2 = $1")
                             .arg(quotedTable_, q(schema_.fields.at(size_t(field)).name)),
                         pg::Params().add(value)));
}

int PgRowStore::updateExactly(int field, const Value& value, int setField, const Value& newValue) {
    return setWhere(QStringLiteral("%1 = $1").arg(q(schema_.fields.at(size_t(field)).name)),
                    pg::Params().add(value), setField, newValue);
}

namespace {

class PgTransaction final : public StoreTransaction {
public:
    explicit PgTransaction(PgSession& session) : tx_(session) {}
    void commit() override { tx_.commit(); }
    void rollback() override { tx_.rollback(); }

private:
    pg::Transaction tx_;
};

} // namespace

std::unique_ptr<StoreTransaction> PgRowStore::transaction() {
    return std::make_unique<PgTransaction>(*session_);
}

// "F = $n" for the field's new value and for each of its keys, the values
// added to `params`.
QStringList PgRowStore::setsOf(size_t field, const Value& value, pg::Params& params) const {
    QStringList sets;
    for (const auto& [column, v] : derivedkeys::columnsOf(schema_, field, value)) {
        params.add(v);
        sets << QStringLiteral("%1 = $%2").arg(q(column)).arg(params.count());
    }
    return sets;
}

RollbackListeners& PgRowStore::rollbackListeners() {
    return session_->rollbackListeners();
}

// The rows other tools wrote carry keys the server made with its lower()
// (found at once, near enough) and the stale mark; here their exact keys
// are made, a batch per statement, each row only while its field holds the
// text they are made of.
void PgRowStore::deriveStaleKeys() {
    std::vector<size_t> keyed;
    for (size_t i = 0; i < schema_.fields.size(); ++i)
        if (!schema_.foldedKeys[i].isEmpty() || !schema_.sortKeys[i].isEmpty())
            keyed.push_back(i);
    if (keyed.empty() || session_->inTransaction())
        return;
    const QString stale = q(QString::fromLatin1(pgschema::staleColumn));
    try {
        for (;;) {
            QStringList cols;
            for (size_t i : keyed)
                cols << q(schema_.fields[i].name);
            const pg::Result r =
                session_->exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 LIMIT %5")
                                   .arg(idColumn(), cols.join(u", "), quotedTable_, stale)
                                   .arg(deriveBatch));
            const int rows = PQntuples(r.get());
            if (rows == 0)
                return;
            std::vector<qint64> ids;
            std::vector<QStringList> texts(keyed.size()), keys(keyed.size()), sorts(keyed.size());
            for (int row = 0; row < rows; ++row) {
                ids.push_back(QByteArray(PQgetvalue(r.get(), row, 0)).toLongLong());
                for (size_t k = 0; k < keyed.size(); ++k) {
                    const bool null = PQgetisnull(r.get(), row, int(k) + 1);
                    const QString text = null ? QString() : pg::text(r.get(), row, int(k) + 1);
                    texts[k] << text;
                    keys[k] << (null ? QString() : caseFold(text));
                    sorts[k] << (null ? QString() : sortKey(text));
                }
            }
            pg::Params params;
            params.addIdArray(ids);
            QStringList arrays{QStringLiteral("$1::bigint[]")}, names{QStringLiteral("id")},
                sets{stale + QStringLiteral(" = false")}, same;
            for (size_t k = 0; k < keyed.size(); ++k) {
                const size_t i = keyed[k];
                const QString field = q(schema_.fields[i].name);
                const auto column = [&](const QStringList& values, const QString& name) {
                    params.addTextArray(values);
                    arrays << QStringLiteral("$%1::text[]").arg(params.count());
                    names << name;
                };
                column(texts[k], QStringLiteral("t%1").arg(k));
                same << QStringLiteral("t.%1 IS NOT DISTINCT FROM v.t%2").arg(field).arg(k);
                if (!schema_.foldedKeys[i].isEmpty()) {
                    column(keys[k], QStringLiteral("k%1").arg(k));
                    sets << QStringLiteral("%1 = v.k%2").arg(q(schema_.foldedKeys[i])).arg(k);
                }
                if (!schema_.sortKeys[i].isEmpty()) {
                    column(sorts[k], QStringLiteral("s%1").arg(k));
                    sets << QStringLiteral("%1 = v.s%2").arg(q(schema_.sortKeys[i])).arg(k);
                }
            }
            const pg::Result done = session_->change(
                QStringLiteral("UPDATE %1 AS t SET %2 FROM unnest(%3) AS v(%4) WHERE t.%5 = v.id "
                               "AND t.%6 AND %7")
                    .arg(quotedTable_, sets.join(u", "), arrays.join(u", "), names.join(u", "),
                         idColumn(), stale, same.join(QStringLiteral(" AND "))),
                params);
            if (PgSession::changed(done) == 0)
                return; // changed again meanwhile: derived when that is heard of
        }
    } catch (const DatabaseError&) {
        // A role that may only read, or the server away: the server's keys stay.
    }
}
