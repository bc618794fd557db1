#pragma once

#include "store/Schema.h"
#include "store/Value.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// The keys a table keeps beside the text fields it is searched by with
// letter case ignored (the fields of its case-insensitive index
// definitions), and beside the one field that orders it alphabetically (an
// Alphabetical index definition): a field `F` has a column `F_key` holding
// its text case-folded (CaseFold.h), and a column `F_sort` holding its sort
// key (SortKey.h), written by this program with every change. How an engine
// keeps and indexes them is its own (sqlite/FoldedKeys.h, pg/PgSchema.h).
namespace derivedkeys {

QString keyColumn(const QString& field);
QString sortColumn(const QString& field);

// The fields that the definitions search with letter case ignored.
QStringList wanted(const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes);
// The field that the definitions order alphabetically (none or one).
QStringList sorted(const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes);
// Both, as a table opened with these definitions keeps them.
DerivedKeys derivedKeys(const std::vector<FieldDef>& fields, const std::vector<IndexDef>& indexes);

// What the keys hold for a value: its text case-folded, its sort key (null
// for null).
Value foldedValue(const Value& value);
Value sortValue(const Value& value);
// The column of `field` and the columns of its keys in a stored table, each
// with what it holds for `value` (the field first, then its folded key, then
// its sort key): what a change of the field writes.
std::vector<std::pair<QString, Value>> columnsOf(const TableSchema& schema, size_t field,
                                                 const Value& value);

} // namespace derivedkeys
