/*
 * Reads and writes the rows of one server table through the session's connection, with values sent
 * as bound parameters. load() brings only ids, in the view's order; read() answers from the row
 * cache and otherwise has fetch() bring the row together with its neighbours in that order.
 * Searches and load() share select(), which puts into SQL what a column can answer and checks the
 * rest on the rows as they arrive. update() and remove() send the row as it was read, and guard()
 * makes the statement match nothing if the server's row differs by then, which leads to
 * conflict().
 */
#include "pg/PgRowStore.h"

#include "pg/PgQuote.h"
#include "pg/PgSchema.h"
#include "pg/PgSession.h"
#include "store/DerivedKeys.h"
#include "text/CaseFold.h"
#include "text/SortKey.h"

#include <algorithm>

namespace {

// The rows read with an asked one: those around it in the view's order,
// most of them after it (a grid paints downwards, and scrolls both ways).
constexpr qsizetype readAhead = 64;
constexpr qsizetype readBehind = 16;

QString q(const QString& name) {
    return pg::quotedName(name);
}

const QString& idColumn() {
    static const QString id = pg::quotedName(QString::fromLatin1(pgschema::idColumn));
    return id;
}

} // namespace

PgRowStore::PgRowStore(std::shared_ptr<PgSession> session, const QString& table, TableSchema schema)
    : EngineRowStore(std::move(schema), table, q(table), idColumn()), session_(std::move(session)) {
    // The session is given a bare pointer to this store, so the destructor has to take it back.
    // Holding the session by shared_ptr keeps it alive until then.
    session_->add(this);
}

PgRowStore::~PgRowStore() {
    session_->remove(this);
}

// `col` is the position in the result and `field` the one in the schema; they differ whenever
// other columns come first. An empty text is read as null, and guard() has to treat it the same
// way.
Value PgRowStore::column(const PGresult* result, int row, int col, int field) const {
    if (PQgetisnull(result, row, col))
        return {};
    const QString s = pg::text(result, row, col);
    switch (schema_.fields[size_t(field)].type) {
    case FieldType::String:
        return s.isEmpty() ? Value() : Value(s);
    case FieldType::Integer:
        return Value(std::int32_t(s.toInt()));
    case FieldType::Currency:
    case FieldType::Float:
        return Value(s.toDouble());
    }
    return {};
}

// The fields must stand in the result in schema order, starting at `firstColumn`: 1 when only the
// id precedes them, more when select() adds columns to check.
Row PgRowStore::rowFrom(const PGresult* result, int row, int firstColumn) const {
    Row out(schema_.fields.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = column(result, row, firstColumn + int(i), int(i));
    return out;
}

// A view's filter becomes one more condition, compared with letter case ignored even when the
// search itself is exact.
std::vector<PgRowStore::Match> PgRowStore::with(std::vector<Match> conditions,
                                                const std::optional<RowFilter>& filter) {
    if (filter)
        conditions.push_back({filter->field, Value(filter->value), Match::Kind::Folded});
    return conditions;
}

// The ids of the rows that meet all conditions, in the table's order; a limit of 0 means no limit.
// With `keepRows` the full rows are selected too and cached, which saves the caller's next read()
// a round trip.
std::vector<RowId> PgRowStore::select(const std::vector<Match>& conditions, size_t limit,
                                      bool keepRows) {
    QStringList where, checked;
    pg::Params params;
    std::vector<const Match*> here; // checked as the rows come, on the columns after the id
    for (const Match& m : conditions) {
        const size_t f = size_t(m.field);
        const QString value = m.value.isNull() ? QString() : m.value.asString();
        // The number the next parameter will get, taken before it is added. Conditions checked
        // here add no parameter, so counting conditions instead would give wrong numbers.
        const int n = params.count() + 1;
        if (m.kind == Match::Kind::Exact) {
            where << QStringLiteral("%1 = $%2").arg(q(schema_.fields.at(f).name)).arg(n);
            params.add(m.value);
            continue;
        }
        // A prefix of the field that orders the table is matched on its sort
        // key (ё as е), as the table files match it.
        const bool sorted = m.kind == Match::Kind::Prefix && m.field == schema_.sortedField();
        const QString& key = sorted ? schema_.sortKeys.at(f) : schema_.foldedKeys.at(f);
        // With no key column the server cannot compare as caseFold() does, so the field itself is
        // selected and compared in the loop below.
        if (key.isEmpty()) {
            here.push_back(&m);
            checked << q(schema_.fields.at(f).name);
            continue;
        }
        const QString low = sorted ? sortKey(value) : caseFold(value);
        if (m.kind == Match::Kind::Folded) {
            where << QStringLiteral("%1 = $%2").arg(q(key)).arg(n);
            params.add(low);
        } else {
            // A prefix becomes a range on the key: for "ab" as the first condition, $1 is "ab" and
            // $2 is "ab" followed by the highest code point, so "abc" falls between them.
            static constexpr char32_t highest = 0x10FFFF;
            where << QStringLiteral("%1 >= $%2 AND %1 < $%3").arg(q(key)).arg(n).arg(n + 1);
            params.add(low).add(low + QString::fromUcs4(&highest, 1));
        }
    }
    QString text = QStringLiteral("SELECT %1").arg(idColumn());
    if (!checked.isEmpty())
        text += QStringLiteral(", ") + checked.join(u", ");
    // The id is column 0 and the checked fields follow it: with two of them, the row's own fields
    // start at column 3.
    const int firstRowColumn = 1 + int(checked.size());
    if (keepRows)
        text += QStringLiteral(", ") + columnList_;
    text += QStringLiteral(" FROM ") + quotedTable_;
    if (!where.isEmpty())
        text += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    text += QStringLiteral(" ORDER BY ") + orderBy_;
    // LIMIT is left out when rows are still to be checked here, since the server could otherwise
    // cut off the matching row after sending ones that fail. The loop then does the limiting.
    if (limit > 0 && here.empty())
        text += QStringLiteral(" LIMIT %1").arg(limit);
    const pg::Result r = session_->exec(text, params);
    std::vector<RowId> ids;
    const int rows = PQntuples(r.get());
    for (int row = 0; row < rows && (limit == 0 || ids.size() < limit); ++row) {
        bool ok = true;
        for (size_t i = 0; i < here.size() && ok; ++i) {
            const QString wanted =
                caseFold(here[i]->value.isNull() ? QString() : here[i]->value.asString());
            const QString got = PQgetisnull(r.get(), row, int(i) + 1)
                                    ? QString()
                                    : caseFold(pg::text(r.get(), row, int(i) + 1));
            // A null field matches neither kind. An empty wanted text equals no row here, but as a
            // prefix it fits every field that is not null.
            ok = here[i]->kind == Match::Kind::Prefix ? (!got.isNull() && got.startsWith(wanted))
                                                      : (!got.isEmpty() && got == wanted);
        }
        if (!ok)
            continue;
        ids.push_back(QByteArray(PQgetvalue(r.get(), row, 0)).toLongLong());
        if (keepRows) {
            // Emptying the cache may drop rows found earlier in this same call. That costs only a
            // later fetch(), because the caller gets ids.
            if (cache_.size() >= cacheLimit)
                cache_.clear();
            cache_.insert(ids.back(), rowFrom(r.get(), row, firstRowColumn));
        }
    }
    return ids;
}

// Only ids are read. The index of positions belongs to the old order, so it is dropped here and
// built again by the next fetch().
std::vector<RowId> PgRowStore::load(const std::optional<RowFilter>& filter) {
    order_ = select(with({}, filter));
    position_.clear();
    return order_;
}

// Reads the row and the ones around it in the view's order that are not kept yet.
void PgRowStore::fetch(RowId id) {
    if (position_.isEmpty() && !order_.empty()) {
        position_.reserve(qsizetype(order_.size()));
        for (size_t i = 0; i < order_.size(); ++i)
            position_.insert(order_[i], qsizetype(i));
    }
    std::vector<RowId> ids{id};
    // A row at position 100 brings positions 84 to 164, one at position 5 brings 0 to 69. An id
    // outside the loaded order, such as a row inserted since, is read alone.
    if (const auto it = position_.constFind(id); it != position_.constEnd())
        for (qsizetype i = std::max<qsizetype>(0, *it - readBehind);
             i < qsizetype(order_.size()) && i <= *it + readAhead; ++i)
            if (i != *it && !cache_.contains(order_[size_t(i)]))
                ids.push_back(order_[size_t(i)]);
    // Room is made before the query, so that the rows about to arrive are not cleared along with
    // the old ones.
    if (cache_.size() + qsizetype(ids.size()) >= cacheLimit)
        cache_.clear();
    const pg::Result r =
        session_->exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 = ANY($1::bigint[])")
                           .arg(idColumn(), columnList_, quotedTable_),
                       pg::Params().addIdArray(ids));
    // The server may return these rows in any order; each is stored under its own id.
    for (int row = 0; row < PQntuples(r.get()); ++row)
        cache_.insert(QByteArray(PQgetvalue(r.get(), row, 0)).toLongLong(),
                      rowFrom(r.get(), row, 1));
    // The empty row gives read() an entry to return, and spares asking the server again for a
    // deleted row while the entry stays cached.
    if (!cache_.contains(id))
        cache_.insert(id, Row(schema_.fields.size())); // gone: read as empty
}

Row PgRowStore::read(RowId id) {
    if (auto it = cache_.constFind(id); it != cache_.constEnd())
        return *it;
    fetch(id);
    return cache_.value(id);
}

std::optional<RowId> PgRowStore::find(int field, const Value& value, bool caseInsensitive,
                                      const std::optional<RowFilter>& filter) {
    // A null is never searched for: it finds no row, not the rows whose field is null.
    if (value.isNull())
        return std::nullopt;
    const auto kind = caseInsensitive ? Match::Kind::Folded : Match::Kind::Exact;
    const std::vector<RowId> ids = select(with({{field, value, kind}}, filter), 1, true);
    if (ids.empty())
        return std::nullopt;
    return ids.front();
}

std::optional<RowId> PgRowStore::findPrefix(int field, const QString& prefix,
                                            const std::optional<RowFilter>& filter) {
    const std::vector<RowId> ids =
        select(with({{field, Value(prefix), Match::Kind::Prefix}}, filter), 1, true);
    if (ids.empty())
        return std::nullopt;
    return ids.front();
}

RowId PgRowStore::insert(const Row& row) {
    QStringList cols, values;
    pg::Params params;
    const auto add = [&](const QString& column, const Value& v) {
        cols << q(column);
        params.add(v);
        values << QStringLiteral("$%1").arg(params.count());
    };
    // Each field brings its key columns along, so the row is stored with its keys already made.
    for (size_t i = 0; i < schema_.fields.size(); ++i)
        for (const auto& [column, v] : derivedkeys::columnsOf(schema_, i, row[i]))
            add(column, v);
    // One statement, its own transaction when alone. The id comes back as a
    // 32-bit number: past that, the insert fails whole (Full).
    const pg::Result r =
        session_->change(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4::integer")
                             .arg(quotedTable_, cols.join(u", "), values.join(u", "), idColumn()),
                         params);
    // The new id is not put into the loaded order; it takes its place there at the next load().
    const RowId id = QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong();
    cache_.insert(id, row);
    return id;
}

// "col IS NOT DISTINCT FROM $n AND ..." over every field: the row holds what
// was read, each column taken as reading takes it (an empty text as null).
QString PgRowStore::guard(int firstParam) const {
    QStringList parts;
    // With `firstParam` 2 and three fields the conditions use $2, $3 and $4. IS NOT DISTINCT FROM
    // counts two nulls as equal, where a plain = would make the row never match.
    for (size_t i = 0; i < schema_.fields.size(); ++i) {
        const QString col = q(schema_.fields[i].name);
        // column() turns '' into null, so the value read back is null; without nullif a row
        // holding '' would always look changed.
        const QString read = schema_.fields[i].type == FieldType::String
                                 ? QStringLiteral("nullif(%1, '')").arg(col)
                                 : col;
        parts << QStringLiteral("%1 IS NOT DISTINCT FROM $%2").arg(read).arg(firstParam + int(i));
    }
    return parts.join(QStringLiteral(" AND "));
}

// Only the columns that changed are written (with their keys); the guard
// still holds the whole row to what was read.
void PgRowStore::update(RowId id, const Row& read, const Row& row) {
    // The order of adding fixes the numbers: the id is $1, the values read start at $2 as guard(2)
    // expects, and the new values come last. With three fields the first new value is $5.
    pg::Params params;
    params.add(id);
    for (const Value& v : read)
        params.add(v);
    QStringList sets;
    for (size_t i = 0; i < schema_.fields.size(); ++i)
        if (!(row[i] == read[i]))
            sets << setsOf(i, row[i], params);
    if (sets.isEmpty()) { // nothing new: the row is still checked against what was read
        const QString stale = q(QString::fromLatin1(pgschema::staleColumn));
        // UPDATE needs something to set, so the column is assigned to itself and the count of
        // changed rows still tells whether the guard held.
        sets << stale + QStringLiteral(" = ") + stale;
    }
    // Dropped before the statement, so that if it throws or changes nothing, the next read() asks
    // the server instead of returning the old copy.
    cache_.remove(id);
    // A row that no longer holds what was read is left alone: nothing changed.
    const pg::Result r =
        session_->change(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = $1 AND %4")
                             .arg(quotedTable_, sets.join(u", "), idColumn(), guard(2)),
                         params);
    // Zero covers both a deleted row and one whose fields differ from `read`; the count alone does
    // not tell them apart.
    if (PgSession::changed(r) == 0)
        conflict(id);
    cache_.insert(id, row);
}

// Deletes the row only while it still holds `read`, which must have one value per field, in schema
// order, to fit the numbers guard(2) gives out.
void PgRowStore::remove(RowId id, const Row& read) {
    pg::Params params;
    params.add(id);
    for (const Value& v : read)
        params.add(v);
    cache_.remove(id);
    const pg::Result r = session_->change(QStringLiteral("DELETE FROM %1 WHERE %2 = $1 AND %3")
                                              .arg(quotedTable_, idColumn(), guard(2)),
                                          params);
    if (PgSession::changed(r) == 0)
        conflict(id);
}
