#include "sqlite/SqliteSchema.h"

#include "errors/DatabaseError.h"
#include "sqlite/Connection.h"
#include "sqlite/FoldedKeys.h"

#include <QRegularExpression>
#include <algorithm>

namespace schema {

namespace {

[[noreturn]] void foreign(const QString& why) {
    throw DatabaseError(DatabaseError::Kind::Damaged,
                        QStringLiteral("Файл не содержит таблицу этой программы (%1)").arg(why));
}

QString checkedName(const QString& name) {
    if (!sql::isPlainIdentifier(name))
        throw DatabaseError(QStringLiteral("Недопустимое имя '%1'").arg(name));
    return sql::quoted(name);
}

} // namespace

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
    const QStringList keyed = derivedkeys::wanted(fields, indexes);
    for (const QString& f : keyed)
        columns << QStringLiteral("%1 TEXT").arg(checkedName(derivedkeys::keyColumn(f)));
    const QStringList sorted = derivedkeys::sorted(fields, indexes);
    for (const QString& f : sorted)
        columns << QStringLiteral("%1 TEXT").arg(checkedName(derivedkeys::sortColumn(f)));
    if (!keyFields.isEmpty()) {
        QStringList keys;
        for (const QString& k : keyFields)
            keys << checkedName(k);
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(u", "));
    }
    const QString t = checkedName(table);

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
    TableSchema result;
    sql::Statement info(conn, QStringLiteral("SELECT name, type, \"notnull\", pk FROM "
                                             "pragma_table_info(?1, ?2) ORDER BY cid"));
    info.bind(1, table);
    info.bind(2, schemaName);
    std::vector<std::pair<int, QString>> keys;
    QStringList keyColumns;
    while (info.step()) {
        FieldDef def;
        def.name = info.text(0);
        if (!sql::isPlainIdentifier(def.name))
            foreign(QStringLiteral("столбец '%1'").arg(def.name));
        const QString type = info.text(1).trimmed();
        if (type.compare(u"TEXT", Qt::CaseInsensitive) == 0 &&
            (def.name.endsWith(u"_key") || def.name.endsWith(u"_sort"))) {
            keyColumns << def.name; // a derived key, matched with its field below
            continue;
        }
        def.required = info.int64(2) != 0;
        if (const auto m = varchar.match(type); m.hasMatch()) {
            def.type = FieldType::String;
            def.size = m.captured(1).toInt();
            if (def.size < 1 || def.size > 255)
                foreign(QStringLiteral("столбец '%1'").arg(def.name));
        } else if (type.compare(u"INTEGER", Qt::CaseInsensitive) == 0) {
            def.type = FieldType::Integer;
        } else if (type.compare(u"CURRENCY", Qt::CaseInsensitive) == 0) {
            def.type = FieldType::Currency;
        } else if (type.compare(u"DOUBLE", Qt::CaseInsensitive) == 0) {
            def.type = FieldType::Float;
        } else {
            foreign(QStringLiteral("столбец '%1' типа '%2'").arg(def.name, type));
        }
        if (const auto pk = info.int64(3); pk > 0)
            keys.emplace_back(int(pk), def.name);
        result.fields.push_back(def);
    }
    if (result.fields.empty())
        foreign(QStringLiteral("нет таблицы '%1'").arg(table));
    result.foldedKeys.resize(result.fields.size());
    result.sortKeys.resize(result.fields.size());
    for (const QString& column : keyColumns) {
        const bool sort = column.endsWith(u"_sort");
        const auto field = std::find_if(result.fields.begin(), result.fields.end(), [&](auto& f) {
            return f.type == FieldType::String && (sort ? derivedkeys::sortColumn(f.name)
                                                        : derivedkeys::keyColumn(f.name)) == column;
        });
        if (field == result.fields.end())
            foreign(QStringLiteral("столбец '%1' типа 'TEXT'").arg(column));
        const size_t i = size_t(field - result.fields.begin());
        (sort ? result.sortKeys : result.foldedKeys)[i] = column;
    }
    std::sort(keys.begin(), keys.end());
    for (const auto& k : keys)
        result.keyFields << k.second;
    return result;
}

} // namespace schema
