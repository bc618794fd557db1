#include "sqlite/FoldedKeys.h"

#include "errors/DatabaseError.h"
#include "sqlite/Connection.h"
#include "sqlite/SqliteSchema.h"

#include <QSet>

namespace foldedkeys {

using derivedkeys::keyColumn;
using derivedkeys::sortColumn;

namespace {

// Names made from the program's own definitions; quoted all the same.
QString q(const QString& name) {
    return sql::quoted(name);
}

QString objectName(const QString& table, const QString& column) {
    return table + u'_' + column;
}

QString triggerName(const QString& table, const QString& column, const char* what) {
    return objectName(table, column) + u'_' + QLatin1String(what);
}

// One derived column: the field it is made from, its name, the SQL function
// that makes it (registered by the program's connections), and whether it
// is a sort key.
struct Derived {
    QString field;
    QString column;
    QString function;
    bool sort = false;
};

std::vector<Derived> derivedOf(const Keys& keys) {
    std::vector<Derived> out;
    for (const QString& f : keys.folded)
        out.push_back({f, keyColumn(f), QStringLiteral("casefold"), false});
    for (const QString& f : keys.sorted)
        out.push_back({f, sortColumn(f), QStringLiteral("sortkey"), true});
    return out;
}

bool hasColumn(const TableSchema& schema, const Derived& d) {
    for (size_t i = 0; i < schema.fields.size(); ++i)
        if (schema.fields[i].name == d.field &&
            (d.sort ? schema.sortKeys[i] : schema.foldedKeys[i]) == d.column)
            return true;
    return false;
}

// The columns of a derived column's index: itself, then the table's order
// (a sort key's own field; the sort key and its field, else the primary key,
// after a folded key), so that one index serves a look-up and the order.
QStringList indexColumns(const Derived& d, const TableSchema& schema, const Keys& keys) {
    QStringList columns{q(d.column)};
    if (d.sort) {
        columns << q(d.field);
    } else if (!keys.sorted.isEmpty()) {
        columns << q(sortColumn(keys.sorted.first())) << q(keys.sorted.first());
    } else {
        for (const QString& k : schema.keyFields)
            columns << q(k);
    }
    return columns;
}

// The names of the schema objects of one table, by type.
QSet<QString> objects(sql::Connection& conn, const QString& schemaName, const char* type) {
    sql::Statement st(
        conn,
        QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = ?1").arg(q(schemaName)));
    st.bind(1, QString::fromLatin1(type));
    QSet<QString> names;
    while (st.step())
        names.insert(st.text(0));
    return names;
}

// Indexes of the earlier form, over the program's folding function.
QStringList oldIndexes(sql::Connection& conn, const QString& schemaName, const QString& table) {
    sql::Statement st(conn, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = "
                                           "'index' AND tbl_name = ?1 AND sql LIKE '%casefold(%'")
                                .arg(q(schemaName)));
    st.bind(1, table);
    QStringList names;
    while (st.step())
        names << st.text(0);
    return names;
}

bool complete(sql::Connection& conn, const QString& schemaName, const QString& table,
              const TableSchema& schema, const Keys& keys) {
    const QSet<QString> indexes = objects(conn, schemaName, "index");
    const QSet<QString> triggers = objects(conn, schemaName, "trigger");
    if (!objects(conn, schemaName, "table").contains(QString::fromLatin1(staleTable)))
        return false;
    for (const Derived& d : derivedOf(keys)) {
        if (!hasColumn(schema, d) || !indexes.contains(objectName(table, d.column)) ||
            !triggers.contains(triggerName(table, d.column, "insert")) ||
            !triggers.contains(triggerName(table, d.column, "update")))
            return false;
    }
    return true;
}

bool marked(sql::Connection& conn, const QString& schemaName) {
    sql::Statement st(conn, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1.%2)")
                                .arg(q(schemaName), q(QString::fromLatin1(staleTable))));
    return st.step() && st.int64(0) != 0;
}

// Every key of the table made anew from its field, then the mark taken off.
void derive(sql::Connection& conn, const QString& schemaName, const QString& table,
            const TableSchema& schema) {
    const QString t = q(schemaName) + u'.' + q(table);
    const auto make = [&](const QString& key, const QString& field, const char* function) {
        sql::Statement(conn, QStringLiteral("UPDATE %1 SET %2 = %4(%3) WHERE %2 IS NOT %4(%3)")
                                 .arg(t, q(key), q(field), QLatin1String(function)))
            .run();
    };
    for (size_t i = 0; i < schema.fields.size(); ++i) {
        if (!schema.foldedKeys[i].isEmpty())
            make(schema.foldedKeys[i], schema.fields[i].name, "casefold");
        if (!schema.sortKeys[i].isEmpty())
            make(schema.sortKeys[i], schema.fields[i].name, "sortkey");
    }
    sql::Statement(
        conn,
        QStringLiteral("DELETE FROM %1.%2").arg(q(schemaName), q(QString::fromLatin1(staleTable))))
        .run();
    // The pass went over every row: its pages need not stay in the cache.
    sqlite3_db_release_memory(conn.handle());
}

} // namespace

void add(sql::Connection& conn, const QString& schemaName, const QString& table,
         const TableSchema& schema, const Keys& keys, bool addColumns) {
    const QString s = q(schemaName);
    const QString stale = q(QString::fromLatin1(staleTable));
    sql::Statement(
        conn, QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (\"Stale\" INTEGER)").arg(s, stale))
        .run();
    // A change that left a key unset or stale marks the keys stale: plain SQL,
    // so that it works in any tool.
    const QString mark =
        QStringLiteral("INSERT INTO %1 SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM %1)").arg(stale);
    const std::vector<Derived> derived = derivedOf(keys);
    bool newOrder = false;
    for (const Derived& d : derived) {
        if (hasColumn(schema, d))
            continue;
        newOrder |= d.sort;
        if (addColumns)
            sql::Statement(conn, QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3 TEXT")
                                     .arg(s, q(table), q(d.column)))
                .run();
    }
    for (const Derived& d : derived) {
        const QString key = q(d.column), field = q(d.field), index = q(objectName(table, d.column));
        // The table's order changed: the folded keys' indexes end in the new one.
        if (newOrder && !d.sort)
            sql::Statement(conn, QStringLiteral("DROP INDEX IF EXISTS %1.%2").arg(s, index)).run();
        sql::Statement(conn,
                       QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%4)")
                           .arg(s, index, q(table), indexColumns(d, schema, keys).join(u", ")))
            .run();
        sql::Statement(
            conn,
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1.%2 AFTER INSERT ON %3 "
                           "WHEN new.%4 IS NOT NULL AND new.%5 IS NULL BEGIN %6; END")
                .arg(s, q(triggerName(table, d.column, "insert")), q(table), field, key, mark))
            .run();
        sql::Statement(
            conn,
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1.%2 AFTER UPDATE OF %4, %5 ON %3 "
                           "WHEN (new.%4 IS NOT old.%4 AND new.%5 IS old.%5) OR "
                           "(new.%4 IS NOT NULL AND new.%5 IS NULL) BEGIN %6; END")
                .arg(s, q(triggerName(table, d.column, "update")), q(table), field, key, mark))
            .run();
    }
    derive(conn, schemaName, table, schema::read(conn, schemaName, table));
}

TableSchema bringUp(sql::Connection& conn, const QString& schemaName, const QString& table,
                    const Keys& wantedKeys) {
    TableSchema schema = schema::read(conn, schemaName, table);
    Keys keys = wantedKeys;
    for (size_t i = 0; i < schema.fields.size(); ++i) { // keys the file keeps stay kept
        if (!schema.foldedKeys[i].isEmpty() && !keys.folded.contains(schema.fields[i].name))
            keys.folded << schema.fields[i].name;
        if (!schema.sortKeys[i].isEmpty() && !keys.sorted.contains(schema.fields[i].name))
            keys.sorted << schema.fields[i].name;
    }
    const auto notKeyed = [&](const QString& f) {
        for (const FieldDef& def : schema.fields)
            if (def.name == f)
                return def.type != FieldType::String;
        return true; // the file has no such field: nothing to key
    };
    keys.folded.removeIf(notKeyed);
    keys.sorted.removeIf(notKeyed);
    keys.sorted = keys.sorted.mid(0, 1);
    if (keys.folded.isEmpty() && keys.sorted.isEmpty())
        return schema; // nothing to keep: look-ups fold as they go
    const QStringList old = oldIndexes(conn, schemaName, table);
    const bool upgrade = !old.isEmpty() || !complete(conn, schemaName, table, schema, keys);
    if (!upgrade && !marked(conn, schemaName))
        return schema;
    sql::Transaction tx(conn);
    for (const QString& name : old)
        sql::Statement(conn, QStringLiteral("DROP INDEX %1.%2").arg(q(schemaName), q(name))).run();
    if (upgrade)
        add(conn, schemaName, table, schema, keys, true);
    else
        derive(conn, schemaName, table, schema);
    tx.commit();
    return schema::read(conn, schemaName, table);
}

} // namespace foldedkeys
