#include "transfer/TableCopy.h"

#include "errors/DatabaseError.h"
#include "store/ReadBatch.h"

#include <QDir>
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
// copied over rows, whoever stored them. The organisation's details are
// the exception: a workstation started on the empty database may have put
// its own there; they are counted, to be taken over by the source's.
std::array<qint64, TableSet::size> refuseHeldRows(TableSet& target) {
    std::array<qint64, TableSet::size> counts{};
    QStringList held;
    for (int i = 0; i < TableSet::size; ++i) {
        Table& t = target.table(i);
        if (!t.exists() || t.neverFinished())
            continue;
        t.open();
        const qint64 n = countRows(t);
        t.close();
        counts.at(size_t(i)) = n;
        if (n > 0 && i != TableSet::requisites)
            held << QStringLiteral("%1: %2").arg(TableSet::title(i)).arg(n);
    }
    if (!held.isEmpty())
        throw DatabaseError(
            DatabaseError::Kind::General,
            QStringLiteral("Таблицы не скопированы: там, куда их копировать, уже есть строки (%1). "
                           "Копировать можно только в пустую базу или папку; там ничего не "
                           "изменено")
                .arg(held.join(QStringLiteral(", "))));
    return counts;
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
    const std::array<qint64, TableSet::size> held = refuseHeldRows(target);

    // What each target table takes: rows added, and for the organisation's
    // details the source's taking the place of those held there.
    struct Batch {
        Rows inserts;
        std::vector<Table::RowUpdate> updates;
        int size() const { return int(inserts.size() + updates.size()); }
    };
    std::array<Batch, TableSet::size> batches;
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
    for (int i = 0; i < TableSet::size; ++i) {
        keepCaseTwins(target.table(i));
        batches.at(size_t(i)).inserts = forTarget(read.at(size_t(i)), target.table(i));
    }
    Batch& details = batches.at(size_t(TableSet::requisites));
    if (!details.inserts.empty() && held.at(size_t(TableSet::requisites)) > 0) {
        const Read there = readAll(target.table(TableSet::requisites));
        if (!there.rows.empty()) {
            details.updates.push_back({0, there.rows.front(), details.inserts.front()});
            details.inserts.erase(details.inserts.begin());
        }
    }
    const bool detailsReplaced = !details.updates.empty();

    const auto storeOthers = [&] {
        for (int i = 0; i < TableSet::size; ++i) {
            const Batch& b = batches.at(size_t(i));
            if (i != host && b.size() > 0)
                target.table(i).storeRows(b.inserts, b.updates);
        }
    };
    const Batch& hostBatch = batches.at(size_t(host));
    if (hostBatch.size() > 0)
        hostTable.storeRows(hostBatch.inserts, hostBatch.updates, [&](int done) {
            if (done == hostBatch.size())
                storeOthers();
            return true;
        });

    std::vector<TableCount> counts;
    QStringList differing;
    for (int i = 0; i < TableSet::size; ++i) {
        TableCount c{TableSet::title(i), qint64(read.at(size_t(i)).rows.size()),
                     countRows(target.table(i))};
        // Details held there stay where the source has none, and count;
        // else the source's first row took the place of the first held.
        qint64 expected = c.source;
        if (i == TableSet::requisites)
            expected += held.at(size_t(i)) - (detailsReplaced ? 1 : 0);
        if (c.target != expected)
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

void makeFolder(const QString& dir) {
    if (!QDir().mkpath(dir))
        throw DatabaseError(
            DatabaseError::Kind::ReadOnly,
            QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(dir)));
}

QStringList countLines(const std::vector<TableCount>& counts) {
    QStringList out;
    for (const TableCount& c : counts)
        out << QStringLiteral("%1: %2").arg(c.title).arg(c.target);
    return out;
}

} // namespace transfer
