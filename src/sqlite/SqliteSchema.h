#pragma once

#include "store/Schema.h"

#include <QString>
#include <vector>

namespace sql {
class Connection;
}

// A table's structure in a table file: made from the definitions, read back.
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
