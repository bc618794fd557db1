#pragma once

#include "store/Schema.h"

#include <QString>
#include <QStringList>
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

} // namespace derivedkeys
