/*
 * Fills PostgreSQL databases for the benchmark from the program's table files or from rows given
 * in memory. load() makes a database anew, lets the program's own table layer create the tables,
 * copies each file into its table and compares the counts; append() adds rows to one table, and
 * copyDatabase() clones a whole database. Both ways of adding rows go through copyRows(), which
 * streams them with COPY and computes the derived key columns itself. Failures end the process
 * through qFatal, so callers get no error to handle.
 */
#include "ServerLoad.h"

#include "kitchen/Definitions.h"
#include "pg/ServerEngine.h"
#include "sqlite/Connection.h"
#include "store/DerivedKeys.h"
#include "store/Table.h"
#include "text/CaseFold.h"
#include "text/SortKey.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <memory>

namespace serverload {

namespace {

struct ConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultClear {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Conn = std::unique_ptr<PGconn, ConnCloser>;
using Result = std::unique_ptr<PGresult, ResultClear>;

// PQconnectdb gives back a connection object even when connecting failed, so the status has to be
// asked before use.
Conn connect(const QString& conninfo) {
    Conn c(PQconnectdb(conninfo.toUtf8().constData()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        qFatal("cannot connect to the server: %s", PQerrorMessage(c.get()));
    // DROP DATABASE IF EXISTS sends a notice when there is nothing to drop, which libpq would
    // print to stderr.
    PQsetNoticeProcessor(
        c.get(), [](void*, const char*) {}, nullptr); // "skipping"
    return c;
}

// A statement of the benchmark's own text (no parameters), or qFatal.
Result run(PGconn* c, const QString& text) {
    Result r(PQexec(c, text.toUtf8().constData()));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        qFatal("%s: %s", qPrintable(text), PQresultErrorMessage(r.get()));
    return r;
}

// The name serves three ends: the server's table, the table file without its ".db", and the last
// part of the path given to Table.
struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
};

std::vector<TableDef> definitions() {
    using namespace kitchen;
    return {{QStringLiteral("Products"), productFields(), productIndexes()},
            {QStringLiteral("Dishes"), dishFields(), dishIndexes()},
            {QStringLiteral("Recipes"), recipeFields(), recipeIndexes()}};
}

// A value in COPY's text format: \N for null, the escapes COPY reads.
void appendCopyValue(QByteArray& line, const QString& text, bool null) {
    // Written without escaping, which is what tells a null from a text: the text \N itself goes
    // out as \\N.
    if (null) {
        line += "\\N";
        return;
    }
    // Goes byte by byte over the UTF-8, which is sound because the bytes of a multi-byte character
    // are never equal to the ASCII ones escaped here. A tab or line break left as it is would end
    // the column or the row.
    for (const char ch : text.toUtf8()) {
        switch (ch) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += ch;
        }
    }
}

// One row's values as text, and which are null.
using RowSource = std::function<bool(std::vector<QString>& values, std::vector<bool>& nulls)>;

// Copies the rows `next` gives, in their order, with the derived keys.
qint64 copyRows(PGconn* c, const TableDef& def, const RowSource& next) {
    // Fixes the column order for the whole copy: the fields, then the folded keys, then the sort
    // keys. The loops that write a row below must keep to it, since COPY matches values to columns
    // by position alone.
    const DerivedKeys keys = derivedkeys::derivedKeys(def.fields, def.indexes);
    QStringList columns;
    for (const FieldDef& f : def.fields)
        columns << sql::quoted(f.name);
    for (const QString& f : keys.folded)
        columns << sql::quoted(derivedkeys::keyColumn(f));
    for (const QString& f : keys.sorted)
        columns << sql::quoted(derivedkeys::sortColumn(f));
    std::vector<int> folded, sorted; // the fields each derived column is made from
    for (const QString& f : keys.folded)
        for (size_t i = 0; i < def.fields.size(); ++i)
            if (def.fields[i].name == f)
                folded.push_back(int(i));
    for (const QString& f : keys.sorted)
        for (size_t i = 0; i < def.fields.size(); ++i)
            if (def.fields[i].name == f)
                sorted.push_back(int(i));

    // With the columns named, their order in the server's table does not matter, and those left
    // out, such as keys_stale, take their defaults.
    const QString copy =
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(sql::quoted(def.name), columns.join(u", "));
    if (const Result r(PQexec(c, copy.toUtf8().constData()));
        PQresultStatus(r.get()) != PGRES_COPY_IN)
        qFatal("%s: %s", qPrintable(copy), PQresultErrorMessage(r.get()));
    qint64 count = 0;
    QByteArray chunk;
    const auto flush = [&] {
        if (PQputCopyData(c, chunk.constData(), int(chunk.size())) != 1)
            qFatal("COPY: %s", PQerrorMessage(c));
        chunk.clear();
    };
    // Used again for each row, so `next` has to set every entry or the previous row's value
    // remains.
    std::vector<QString> values(def.fields.size());
    std::vector<bool> nulls(def.fields.size());
    while (next(values, nulls)) {
        QByteArray line;
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += '\t';
            appendCopyValue(line, values[i], nulls[i]);
        }
        // A derived key is null exactly when its field is; an empty text in its place would be a
        // different value to the server.
        for (const int i : folded) {
            line += '\t';
            appendCopyValue(line, nulls[size_t(i)] ? QString() : caseFold(values[size_t(i)]),
                            nulls[size_t(i)]);
        }
        for (const int i : sorted) {
            line += '\t';
            appendCopyValue(line, nulls[size_t(i)] ? QString() : sortKey(values[size_t(i)]),
                            nulls[size_t(i)]);
        }
        line += '\n';
        chunk += line;
        ++count;
        // Sends about 1 MiB (1048576 bytes) at a time, which bounds the memory used and keeps the
        // size well within the int that PQputCopyData takes.
        if (chunk.size() > (1 << 20))
            flush();
    }
    // The rows left since the last full chunk; without this the end of the table would be lost.
    flush();
    if (PQputCopyEnd(c, nullptr) != 1)
        qFatal("COPY: %s", PQerrorMessage(c));
    // What the server refuses in the data shows up here, not in the calls that sent it. The
    // results must be read until there are none, or the connection would not accept the next
    // statement.
    for (Result r(PQgetResult(c)); r; r.reset(PQgetResult(c)))
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            qFatal("COPY %s: %s", qPrintable(def.name), PQresultErrorMessage(r.get()));
    return count;
}

// Copies one table file's rows, in their order, with the derived keys.
qint64 copyTable(PGconn* c, const QString& tablesDir, const TableDef& def) {
    QStringList fields;
    for (const FieldDef& f : def.fields)
        fields << sql::quoted(f.name);
    sql::Connection file(tablesDir + "/" + def.name + ".db", sql::Connection::Mode::OpenExisting);
    // By rowid, so the rows reach the server in the order the file holds them. The statement is
    // stepped by the lambda below and has to outlive copyRows(), which it does as a local here.
    sql::Statement all(file, QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                 .arg(fields.join(u','), sql::quoted(def.name)));
    return copyRows(c, def, [&](std::vector<QString>& values, std::vector<bool>& nulls) {
        if (!all.step())
            return false;
        for (size_t i = 0; i < def.fields.size(); ++i) {
            nulls[i] = all.isNull(int(i));
            switch (def.fields[i].type) {
            case FieldType::String:
                values[i] = all.text(int(i));
                // An empty text is stored as null, as in append(), so both ways of loading leave
                // the same kind of rows.
                nulls[i] = nulls[i] || values[i].isEmpty();
                break;
            case FieldType::Integer:
                values[i] = QString::number(all.int64(int(i)));
                break;
            case FieldType::Currency:
            case FieldType::Float:
                // 17 significant digits bring any double back exactly: 0.1 is sent as
                // 0.10000000000000001 and read as the same number.
                values[i] = QString::number(all.real(int(i)), 'g', 17);
                break;
            }
        }
        return true;
    });
}

// fsync for the server's commits, on or off, once the server has taken it.
void setFsync(PGconn* admin, bool on) {
    // ALTER SYSTEM writes the setting for the whole server, and it outlasts this connection. The
    // reload only asks the server to read it, so SHOW is repeated until the new value appears, for
    // 100 tries 50 ms apart, about 5 seconds.
    run(admin, QStringLiteral("ALTER SYSTEM SET fsync = %1").arg(on ? "on" : "off"));
    run(admin, QStringLiteral("SELECT pg_reload_conf()"));
    for (int i = 0; i < 100; ++i) {
        const Result r = run(admin, QStringLiteral("SHOW fsync"));
        if (QByteArray(PQgetvalue(r.get(), 0, 0)) == (on ? "on" : "off"))
            return;
        QThread::msleep(50);
    }
    qFatal("the server did not take fsync = %s", on ? "on" : "off");
}

} // namespace

// The conninfo has to be in the keyword form, not a URI, for the addition to work: "host=h
// dbname=a" becomes "host=h dbname=a dbname=b", which connects to b.
QString databaseConninfo(const QString& conninfo, const QString& db) {
    return conninfo + QStringLiteral(" dbname=") + db; // a later keyword wins
}

// The result goes unquoted into DROP and CREATE DATABASE but as it stands into the conninfo. The
// size should therefore be plain lower-case letters, digits or underscores, since the server folds
// unquoted names to lower case.
QString databaseName(const QString& size) {
    return QStringLiteral("recipes_bench_") + size;
}

// `conninfo` must lead to some other database than `db`, as a session cannot drop the one it is
// connected to. Whatever `db` held before is lost.
void load(const QString& conninfo, const QString& db, const QString& tablesDir) {
    QElapsedTimer timer;
    timer.start();
    const Conn admin = connect(conninfo);
    // Loading needs no durable commits; what is measured gets them.
    setFsync(admin.get(), false);
    // FORCE ends the sessions still connected to the database, which would otherwise make the drop
    // fail.
    run(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
    run(admin.get(), QStringLiteral("CREATE DATABASE %1").arg(db));
    const QString target = databaseConninfo(conninfo, db);
    {
        // The tables as the program makes them.
        const auto engine = connectServer(target);
        for (const TableDef& def : definitions()) {
            Table t(def.name + QStringLiteral("Tbl"));
            t.setEngine(*engine);
            t.setTablePath(QStringLiteral("/server/") + def.name);
            t.fieldDefs() = def.fields;
            t.indexDefs() = def.indexes;
            t.openOrCreate();
        }
    }
    // Connected only after the block above has closed the program's tables and engine. The writer
    // setting made next is for the session (the false), so it lasts through the commit of each
    // table.
    const Conn c = connect(target);
    // Written as the program writes: the keys trigger leaves the keys given.
    run(c.get(), QStringLiteral("SELECT set_config('recipes.writer', 'program', false)"));
    for (const TableDef& def : definitions()) {
        run(c.get(), QStringLiteral("BEGIN"));
        const qint64 copied = copyTable(c.get(), tablesDir, def);
        run(c.get(), QStringLiteral("COMMIT"));
        // Counted afresh from the file, so a copy that stopped early shows up. The file, the copy
        // and the server must agree, and no row may have its keys marked stale.
        sql::Connection file(tablesDir + "/" + def.name + ".db",
                             sql::Connection::Mode::OpenExisting);
        sql::Statement count(file,
                             QStringLiteral("SELECT count(*) FROM %1").arg(sql::quoted(def.name)));
        count.step();
        const Result onServer = run(
            c.get(), QStringLiteral("SELECT count(*), count(*) FILTER (WHERE keys_stale) FROM %1")
                         .arg(sql::quoted(def.name)));
        const qint64 there = QByteArray(PQgetvalue(onServer.get(), 0, 0)).toLongLong();
        const qint64 stale = QByteArray(PQgetvalue(onServer.get(), 0, 1)).toLongLong();
        if (there != count.int64(0) || there != copied || stale != 0)
            qFatal("%s: %lld rows in the file, %lld copied, %lld on the server (%lld stale)",
                   qPrintable(def.name), count.int64(0), copied, there, stale);
        std::fprintf(stderr, "  %s: %lld rows\n", qPrintable(def.name), there);
    }
    // Outside any transaction, as VACUUM requires. It gives the planner its statistics, and the
    // checkpoint writes out the loaded pages now rather than during a measurement.
    run(c.get(), QStringLiteral("VACUUM ANALYZE"));
    run(c.get(), QStringLiteral("CHECKPOINT"));
    setFsync(admin.get(), true);
    std::fprintf(stderr, "  loaded in %.1f s\n", double(timer.elapsed()) / 1000.0);
}

// Each row lists its values in the order of the table's field definitions, already as text that
// the server can read for the column's type. The rows go in as one transaction.
void append(const QString& conninfo, const QString& table, const std::vector<QStringList>& rows) {
    for (const TableDef& def : definitions()) {
        if (def.name != table)
            continue;
        const Conn c = connect(conninfo);
        run(c.get(), QStringLiteral("SELECT set_config('recipes.writer', 'program', false)"));
        run(c.get(), QStringLiteral("BEGIN"));
        size_t at = 0;
        const qint64 copied =
            copyRows(c.get(), def, [&](std::vector<QString>& values, std::vector<bool>& nulls) {
                if (at == rows.size())
                    return false;
                for (size_t i = 0; i < values.size(); ++i) {
                    // value() gives an empty text past the end of a short row, so a row of 2
                    // values in a table of 5 fields leaves the other 3 null.
                    values[i] = rows[at].value(qsizetype(i));
                    nulls[i] = values[i].isEmpty();
                }
                ++at;
                return true;
            });
        run(c.get(), QStringLiteral("COMMIT"));
        if (copied != qint64(rows.size()))
            qFatal("%s: %lld rows copied of %zu", qPrintable(table), copied, rows.size());
        // Leaves after the one table that matches; running out of the loop means the name is not
        // among the definitions.
        return;
    }
    qFatal("no table %s", qPrintable(table));
}

// Replaces `to` with a copy of `from`, tables, keys and statistics included, without loading
// again. PostgreSQL refuses a template that other sessions are connected to, so whatever uses
// `from` must be closed first. FILE_COPY copies the files themselves instead of writing each page
// to the log.
void copyDatabase(const QString& conninfo, const QString& from, const QString& to) {
    const Conn admin = connect(conninfo);
    run(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(to));
    run(admin.get(),
        QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(to, from));
}

} // namespace serverload
