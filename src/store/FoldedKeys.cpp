/*
 * Keeps a case-folded key column beside chosen text fields of an SQLite table, with an index on
 * each key. Triggers put a row in the stale table when a write leaves a key unset or possibly
 * outdated. bringUp is where this comes together: it compares the file with the wanted keys, adds
 * what is lacking through add, or only recomputes the keys through derive when the mark is set.
 * Recomputing calls the SQL function casefold, so the connection must provide it.
 */
#include "store/FoldedKeys.h"

#include "errors/DatabaseError.h"
#include "store/Connection.h"

#include <QSet>

namespace foldedkeys {

namespace {

// Names made from the program's own definitions; quoted all the same.
QString q(const QString& name) {
    return sql::quoted(name);
}

QString indexName(const QString& table, const QString& field) {
    return table + u'_' + keyColumn(field);
}

// Table T and field F give T_F_key_insert. Both add and complete build names here, so a new naming
// scheme would make existing files count as incomplete.
QString triggerName(const QString& table, const QString& field, const char* what) {
    return indexName(table, field) + u'_' + QLatin1String(what);
}

// The names of the schema objects of one table, by type.
QSet<QString> objects(sql::Connection& conn, const QString& schemaName, const char* type) {
    // A schema name cannot be a bound parameter, so it is quoted into the text; the type is an
    // ordinary value and is bound.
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
    // Here arg replaces only %1; the other percent signs are LIKE wildcards. The names are
    // collected first so that this query is finished before bringUp drops the indexes.
    sql::Statement st(conn, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = "
                                           "'index' AND tbl_name = ?1 AND sql LIKE '%casefold(%'")
                                .arg(q(schemaName)));
    st.bind(1, table);
    QStringList names;
    while (st.step())
        names << st.text(0);
    return names;
}

// Objects are matched by name alone, so a changed index or trigger body would not reach a file
// that already has one of that name.
bool complete(sql::Connection& conn, const QString& schemaName, const QString& table,
              const TableSchema& schema, const QStringList& keyFields) {
    const QSet<QString> indexes = objects(conn, schemaName, "index");
    const QSet<QString> triggers = objects(conn, schemaName, "trigger");
    if (!objects(conn, schemaName, "table").contains(QString::fromLatin1(staleTable)))
        return false;
    for (const QString& f : keyFields) {
        bool hasColumn = false;
        // The list foldedKeys runs parallel to fields, and an empty entry means that the field has
        // no key column.
        for (size_t i = 0; i < schema.fields.size(); ++i)
            hasColumn |= schema.fields[i].name == f && !schema.foldedKeys[i].isEmpty();
        if (!hasColumn || !indexes.contains(indexName(table, f)) ||
            !triggers.contains(triggerName(table, f, "insert")) ||
            !triggers.contains(triggerName(table, f, "update")))
            return false;
    }
    return true;
}

bool marked(sql::Connection& conn, const QString& schemaName) {
    sql::Statement st(conn, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1.%2)")
                                .arg(q(schemaName), q(QString::fromLatin1(staleTable))));
    // EXISTS yields one row holding 0 or 1, so the stale table's content does not matter, only
    // whether it has a row.
    return st.step() && st.int64(0) != 0;
}

// Every key of the table made anew from its field, then the mark taken off.
void derive(sql::Connection& conn, const QString& schemaName, const QString& table,
            const TableSchema& schema) {
    const QString t = q(schemaName) + u'.' + q(table);
    for (size_t i = 0; i < schema.fields.size(); ++i) {
        if (schema.foldedKeys[i].isEmpty())
            continue;
        const QString key = q(schema.foldedKeys[i]), field = q(schema.fields[i].name);
        // IS NOT treats null as a value: a null key beside a text is filled in, two nulls count as
        // equal, and rows whose key is already right are not written.
        sql::Statement(conn, QStringLiteral("UPDATE %1 SET %2 = casefold(%3) WHERE %2 IS NOT "
                                            "casefold(%3)")
                                 .arg(t, key, field))
            .run();
    }
    // Comes after the updates, so the mark goes only once every key is right. The caller's
    // transaction keeps the two together.
    sql::Statement(
        conn,
        QStringLiteral("DELETE FROM %1.%2").arg(q(schemaName), q(QString::fromLatin1(staleTable))))
        .run();
    // The pass went over every row: its pages need not stay in the cache.
    sqlite3_db_release_memory(conn.handle());
}

} // namespace

QString keyColumn(const QString& field) {
    return field + QStringLiteral("_key");
}

QStringList wanted(const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes) {
    QStringList out;
    for (const IndexDef& ix : indexes) {
        if (!(ix.options & int(IndexOption::CaseInsensitive)))
            continue;
        // An index over A;B asks for a key on each of the two, provided they are String fields.
        for (const QString& name : ix.fields.split(u';', Qt::SkipEmptyParts))
            for (const FieldDef& f : fields)
                if (f.name == name && f.type == FieldType::String && !out.contains(name))
                    out << name;
    }
    return out;
}

void add(sql::Connection& conn, const QString& schemaName, const QString& table,
         const TableSchema& schema, const QStringList& keyFields, bool addColumns) {
    const QString s = q(schemaName);
    // Has no schema prefix because SQLite forbids a qualified table name as the target of an
    // INSERT inside a trigger; the name is looked up in the trigger's own database.
    const QString stale = q(QString::fromLatin1(staleTable));
    sql::Statement(
        conn, QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (\"Stale\" INTEGER)").arg(s, stale))
        .run();
    // A change that left a key unset or stale marks the keys stale: plain SQL,
    // so that it works in any tool.
    const QString mark =
        QStringLiteral("INSERT INTO %1 SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM %1)").arg(stale);
    QStringList order;
    for (const QString& k : schema.keyFields)
        order << q(k);
    for (const QString& f : keyFields) {
        const QString key = q(keyColumn(f)), field = q(f);
        bool has = false;
        for (size_t i = 0; i < schema.fields.size(); ++i)
            has |= schema.fields[i].name == f && !schema.foldedKeys[i].isEmpty();
        // SQLite's ADD COLUMN has no IF NOT EXISTS form, hence the look at the schema first. The
        // new column is null in existing rows until derive fills it at the end.
        if (addColumns && !has)
            sql::Statement(
                conn, QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3 TEXT").arg(s, q(table), key))
                .run();
        // With key fields A and B the index covers F_key, A, B, so rows with the same folded text
        // lie in key order.
        QStringList columns{key};
        columns << order;
        // In SQLite the schema name goes before the index name, and the table after ON must stand
        // without it. The triggers below follow the same form.
        sql::Statement(conn, QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%4)")
                                 .arg(s, q(indexName(table, f)), q(table), columns.join(u", ")))
            .run();
        sql::Statement(conn,
                       QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1.%2 AFTER INSERT ON %3 "
                                      "WHEN new.%4 IS NOT NULL AND new.%5 IS NULL BEGIN %6; END")
                           .arg(s, q(triggerName(table, f, "insert")), q(table), field, key, mark))
            .run();
        // Changing abc to xyz while the key stays abc sets the mark. So does changing abc to ABC,
        // although the key is still right; that costs one pass which rewrites nothing.
        sql::Statement(
            conn, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1.%2 AFTER UPDATE OF %4, %5 ON %3 "
                                 "WHEN (new.%4 IS NOT old.%4 AND new.%5 IS old.%5) OR "
                                 "(new.%4 IS NOT NULL AND new.%5 IS NULL) BEGIN %6; END")
                      .arg(s, q(triggerName(table, f, "update")), q(table), field, key, mark))
            .run();
    }
    // The schema is read again because the one passed in does not know the columns just added, and
    // derive would skip them.
    derive(conn, schemaName, table, schema::read(conn, schemaName, table));
}

TableSchema bringUp(sql::Connection& conn, const QString& schemaName, const QString& table,
                    const QStringList& keyFields) {
    TableSchema schema = schema::read(conn, schemaName, table);
    QStringList keys = keyFields;
    for (size_t i = 0; i < schema.fields.size(); ++i)
        if (!schema.foldedKeys[i].isEmpty() && !keys.contains(schema.fields[i].name))
            keys << schema.fields[i].name; // keys the file keeps stay kept
    keys.removeIf([&](const QString& f) {
        for (const FieldDef& def : schema.fields)
            if (def.name == f)
                return def.type != FieldType::String;
        return true; // the file has no such field: nothing to key
    });
    if (keys.isEmpty())
        return schema; // nothing to keep: look-ups fold as they go
    const QStringList old = oldIndexes(conn, schemaName, table);
    // Indexes of the earlier form force the full path even when everything else is in place.
    const bool upgrade = !old.isEmpty() || !complete(conn, schemaName, table, schema, keys);
    // An up-to-date file returns here without a transaction, so opening it takes no write lock.
    if (!upgrade && !marked(conn, schemaName))
        return schema;
    // Dropping, adding and recomputing succeed together; an exception on the way rolls back,
    // leaving the old indexes and the mark for the next attempt.
    sql::Transaction tx(conn);
    for (const QString& name : old)
        sql::Statement(conn, QStringLiteral("DROP INDEX %1.%2").arg(q(schemaName), q(name))).run();
    if (upgrade)
        add(conn, schemaName, table, schema, keys, true);
    else
        derive(conn, schemaName, table, schema);
    tx.commit();
    // Read anew so that the caller sees the key columns add may have created.
    return schema::read(conn, schemaName, table);
}

} // namespace foldedkeys
