#include "transfer/TableCopy.h"

#include "errors/DatabaseError.h"
#include "store/ReadBatch.h"

#include <array>

namespace transfer {

namespace {

using Rows = std::vector<Row>;

// What was read of one table: its fields as stored, and its rows.
struct Read {
    QStringList fields;
    Rows rows;
};

// Every stored row of an open table in its order, read as one state of the table.
Read readAll(Table& table) {
    const ReadBatch batch(&table);
    Read out;
    std::vector<std::vector<Value>> columns;
    for (int f = 0; f < table.fieldCount(); ++f) {
        out.fields << table.fieldDef(f).name;
        columns.push_back(table.readColumn(table.fieldDef(f).name));
    }
    const size_t count = columns.empty() ? 0 : columns.front().size();
    out.rows.assign(count, Row(columns.size()));
    for (size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].size() != count)
            throw DatabaseError(DatabaseError::Kind::Conflict,
                                QStringLiteral("Таблица %1 изменилась во время чтения; ничего не "
                                               "скопировано, повторите копирование")
                                    .arg(table.name()));
        for (size_t r = 0; r < count; ++r)
            out.rows[r][c] = std::move(columns[c][r]);
    }
    return out;
}

qint64 countRows(Table& table) {
    return qint64(table.readColumn(table.fieldDef(0).name).size());
}

// The source's rows, or none when the table was never made there (a menu
// of dishes never opened).
Read readSource(Table& table) {
    if (!table.exists())
        return {};
    table.open();
    Read read = readAll(table);
    table.close();
    return read;
}

// The rows with the open target's fields in its order, each taken from the
// source's field of that name (none there: no value).
Rows forTarget(const Read& read, const Table& target) {
    std::vector<int> from;
    for (int f = 0; f < target.fieldCount(); ++f)
        from.push_back(int(read.fields.indexOf(target.fieldDef(f).name)));
    Rows out;
    out.reserve(read.rows.size());
    for (const Row& row : read.rows) {
        Row r(from.size());
        for (size_t f = 0; f < from.size(); ++f)
            if (from[f] >= 0)
                r[f] = row[size_t(from[f])];
        out.push_back(std::move(r));
    }
    return out;
}

// A target table that is there already must hold no rows: nothing is ever
// copied over rows, whoever stored them.
void refuseHeldRows(TableSet& target) {
    QStringList held;
    for (int i = 0; i < TableSet::size; ++i) {
        Table& t = target.table(i);
        if (!t.exists() || t.neverFinished())
            continue;
        t.open();
        const qint64 n = countRows(t);
        t.close();
        if (n > 0)
            held << QStringLiteral("%1: %2").arg(TableSet::title(i)).arg(n);
    }
    if (!held.isEmpty())
        throw DatabaseError(
            DatabaseError::Kind::General,
            QStringLiteral("Таблицы не скопированы: там, куда их копировать, уже есть строки (%1). "
                           "Копировать можно только в пустую базу или папку; там ничего не "
                           "изменено")
                .arg(held.join(QStringLiteral(", "))));
}

// The copy keeps rows as the source holds them: a pair of names that differ
// only in letter case, kept there, is kept here too. The target's files and
// indexes are made from the full definitions before this.
void keepCaseTwins(Table& table) {
    const int distinct = int(IndexOption::Unique) | int(IndexOption::CaseInsensitive);
    std::erase_if(table.indexDefs(), [distinct](const IndexDef& ix) {
        return (ix.options & distinct) == distinct && !(ix.options & int(IndexOption::Primary));
    });
}

} // namespace

std::vector<TableCount> copyTables(const Place& from, const Place& to) {
    TableSet source(from, QStringLiteral("Source"));
    TableSet target(to, QStringLiteral("Target"));

    std::array<Read, TableSet::size> read;
    for (int i = 0; i < TableSet::size; ++i)
        read.at(size_t(i)) = readSource(source.table(i));
    refuseHeldRows(target);

    // The first table with rows holds the transaction; the others store
    // theirs inside it, from its last step, so that all of it is stored or
    // none. Tables with nothing to copy are made all the same.
    int host = 0;
    while (host < TableSet::size - 1 && read.at(size_t(host)).rows.empty())
        ++host;
    Table& hostTable = target.table(host);
    for (int i = 0; i < TableSet::size; ++i) {
        Table& t = target.table(i);
        if (i != host)
            t.shareTransactionsOf(&hostTable);
        if (t.toBeMade())
            t.create();
    }
    hostTable.open();
    for (int i = 0; i < TableSet::size; ++i)
        target.table(i).open();
    std::array<Rows, TableSet::size> rows;
    for (int i = 0; i < TableSet::size; ++i) {
        keepCaseTwins(target.table(i));
        rows.at(size_t(i)) = forTarget(read.at(size_t(i)), target.table(i));
    }

    const auto storeOthers = [&] {
        for (int i = 0; i < TableSet::size; ++i)
            if (i != host && !rows.at(size_t(i)).empty())
                target.table(i).storeRows(rows.at(size_t(i)), {});
    };
    const Rows& hostRows = rows.at(size_t(host));
    if (!hostRows.empty())
        hostTable.storeRows(hostRows, {}, [&](int done) {
            if (done == int(hostRows.size()))
                storeOthers();
            return true;
        });

    std::vector<TableCount> counts;
    QStringList differing;
    for (int i = 0; i < TableSet::size; ++i) {
        TableCount c{TableSet::title(i), qint64(rows.at(size_t(i)).size()),
                     countRows(target.table(i))};
        if (c.source != c.target)
            differing << QStringLiteral("%1: прочитано %2, записано %3")
                             .arg(c.title)
                             .arg(c.source)
                             .arg(c.target);
        counts.push_back(c);
    }
    if (!differing.isEmpty())
        throw DatabaseError(
            DatabaseError::Kind::General,
            QStringLiteral("После копирования число строк не совпадает с исходным (%1)")
                .arg(differing.join(QStringLiteral("; "))));
    return counts;
}

QStringList countLines(const std::vector<TableCount>& counts) {
    QStringList out;
    for (const TableCount& c : counts)
        out << QStringLiteral("%1: %2").arg(c.title).arg(c.target);
    return out;
}

} // namespace transfer
