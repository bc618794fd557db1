#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace sql {
class Connection;
}

enum class FieldType { String, Integer, Currency, Float };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters, for strings
    bool required = false;
};

enum class IndexOption { Primary = 1, Unique = 2, CaseInsensitive = 4 };

struct IndexDef {
    QString name;
    QString fields; // field names separated by ';'
    int options = 0;
};

// The structure of one table as stored in its file.
struct TableSchema {
    std::vector<FieldDef> fields;
    QStringList keyFields; // the primary index, in order; empty: rows keep insertion order
    // For each field, the column holding its case-folded key, or empty.
    std::vector<QString> foldedKeys;
};

namespace schema {

QString declaredType(const FieldDef& def);

// Creates the table and its indexes from the definitions, in one transaction,
// in the connection's main database.
void create(sql::Connection& conn, const QString& table, const std::vector<FieldDef>& fields,
            const std::vector<IndexDef>& indexes);

// Reads the table's structure back from the file; throws when the file holds
// no such table or a structure this program cannot use.
TableSchema read(sql::Connection& conn, const QString& schemaName, const QString& table);

} // namespace schema
