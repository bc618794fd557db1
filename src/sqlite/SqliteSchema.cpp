/*
 * Turns field and index definitions into a CREATE TABLE statement and turns a stored table's
 * column list back into a TableSchema. The two directions meet in the declared column types: the
 * text create() writes through declaredType() is what read() matches to recover type and size.
 * Inside its transaction create() also calls read(), to hand the new table's structure to the
 * derived key code.
 */
#include "sqlite/SqliteSchema.h"

#include "errors/DatabaseError.h"
#include "sqlite/Connection.h"
#include "sqlite/FoldedKeys.h"
#include "store/SchemaWalk.h"

#include <QRegularExpression>
#include <algorithm>

namespace schema {

namespace {

// Builds the error without throwing it, so read() can throw it directly and also pass the function
// to SchemaWalk.
DatabaseError foreignTable(const QString& why) {
    return DatabaseError(DatabaseError::Kind::Damaged,
                         QStringLiteral("Файл не содержит таблицу этой программы (%1)").arg(why));
}

// Names cannot be bound as parameters in CREATE TABLE, so each one is checked and quoted before it
// is joined into the SQL text.
QString checkedName(const QString& name) {
    if (!sql::isPlainIdentifier(name))
        throw DatabaseError(QStringLiteral("Недопустимое имя '%1'").arg(name));
    return sql::quoted(name);
}

} // namespace

// The text is kept in the file: a String of size 40 becomes VARCHAR(40), which read() parses back
// to 40. A spelling changed here must be changed there too.
QString declaredType(const FieldDef& def) {
    switch (def.type) {
    case FieldType::String:
        return QStringLiteral("VARCHAR(%1)").arg(def.size);
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Currency:
        return QStringLiteral("CURRENCY");
    case FieldType::Float:
        return QStringLiteral("DOUBLE");
    }
    return {};
}

void create(sql::Connection& conn, const QString& table, const std::vector<FieldDef>& fields,
            const std::vector<IndexDef>& indexes) {
    if (fields.empty())
        throw DatabaseError(QStringLiteral("Поля таблицы не определены"));
    // The key arrives as one string: "A;B" gives two key columns, in that order.
    QStringList keyFields;
    for (const IndexDef& ix : indexes)
        if (ix.options & int(IndexOption::Primary))
            keyFields = ix.fields.split(u';', Qt::SkipEmptyParts);

    QStringList columns;
    for (const FieldDef& f : fields) {
        if (f.type == FieldType::String && (f.size < 1 || f.size > 255))
            throw DatabaseError(QStringLiteral("Недопустимый размер поля '%1'").arg(f.name));
        columns << QStringLiteral("%1 %2%3").arg(checkedName(f.name), declaredType(f),
                                                 f.required ? QStringLiteral(" NOT NULL")
                                                            : QString());
    }
    // Derived key columns are plain TEXT after the defined fields; read() recognises them and
    // leaves them out of the ordinary fields.
    const QStringList keyed = derivedkeys::wanted(fields, indexes);
    for (const QString& f : keyed)
        columns << QStringLiteral("%1 TEXT").arg(checkedName(derivedkeys::keyColumn(f)));
    const QStringList sorted = derivedkeys::sorted(fields, indexes);
    for (const QString& f : sorted)
        columns << QStringLiteral("%1 TEXT").arg(checkedName(derivedkeys::sortColumn(f)));
    // SQLite accepts table constraints only after the last column, so this clause is appended
    // last.
    if (!keyFields.isEmpty()) {
        QStringList keys;
        for (const QString& k : keyFields)
            keys << checkedName(k);
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(u", "));
    }
    const QString t = checkedName(table);

    // Names and sizes have been checked by now, so a bad definition throws before anything is
    // written.
    sql::Transaction tx(conn);
    sql::Statement(conn, QStringLiteral("CREATE TABLE %1 (%2)").arg(t, columns.join(u", "))).run();
    if (!keyed.isEmpty() || !sorted.isEmpty())
        foldedkeys::add(conn, QStringLiteral("main"), table,
                        read(conn, QStringLiteral("main"), table), {keyed, sorted}, false);
    tx.commit();
}

TableSchema read(sql::Connection& conn, const QString& schemaName, const QString& table) {
    static const QRegularExpression varchar(QStringLiteral("^VARCHAR\\((\\d+)\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    SchemaWalk walk(64, foreignTable);
    sql::Statement info(conn, QStringLiteral("SELECT name, type, \"notnull\", pk FROM "
                                             "pragma_table_info(?1, ?2) ORDER BY cid"));
    info.bind(1, table);
    info.bind(2, schemaName);
    while (info.step()) {
        FieldDef def;
        def.name = info.text(0);
        walk.checkName(def.name);
        const QString type = info.text(1).trimmed();
        if (walk.derivedKey(def.name, type.compare(u"TEXT", Qt::CaseInsensitive) == 0))
            continue;
        def.required = info.int64(2) != 0;
        if (const auto m = varchar.match(type); m.hasMatch()) {
            def.type = FieldType::String;
            def.size = m.captured(1).toInt();
        } else if (type.compare(u"INTEGER", Qt::CaseInsensitive) == 0) {
            def.type = FieldType::Integer;
        } else if (type.compare(u"CURRENCY", Qt::CaseInsensitive) == 0) {
            def.type = FieldType::Currency;
        } else if (type.compare(u"DOUBLE", Qt::CaseInsensitive) == 0) {
            def.type = FieldType::Float;
        } else {
            walk.foreignType(def.name, type);
        }
        // pk is 0 outside the key, otherwise the column's place in it counted from 1: for "A;B", A
        // has 1 and B has 2.
        const auto pk = info.int64(3);
        walk.field(def, pk > 0 ? std::optional(int(pk)) : std::nullopt);
    }
    if (walk.noFields())
        throw foreignTable(QStringLiteral("нет таблицы '%1'").arg(table));
    return walk.finish(SchemaWalk::Unmatched::Refused);
}

} // namespace schema
