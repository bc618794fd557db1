#pragma once

#include "store/DerivedKeys.h"
#include "store/Schema.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace sql {
class Connection;
}

// The case-folded keys a table file keeps beside the text fields it is
// searched by with letter case ignored (the fields of its case-insensitive
// index definitions; DerivedKeys.h names them). Each such field `F` has a
// column `F_key` holding the field's text case-folded, written by this
// program with every change, under a plain index that also serves the
// table's order. Nothing in the
// file depends on a function of this program, so any SQLite tool can check,
// compact and change it.
//
// A field that orders the table alphabetically (an Alphabetical index
// definition) has a column `F_sort` in the same way: its sort key
// (SortKey.h), written with every change and derived anew as the folded keys
// are, under an index over (`F_sort`, `F`) that serves the table's order; the
// folded keys' indexes then end in the same columns.
//
// A tool other than this program leaves a key unset (a new row) or stale (a
// renamed one). The file's triggers notice such a change and mark the file's
// keys stale (a row in `StaleKeys`, plain SQL); the program derives every
// key anew when it next opens the file, in one transaction.
namespace foldedkeys {

inline constexpr const char* staleTable = "StaleKeys";

using Keys = DerivedKeys;

// In a transaction of the caller's, in the schema `schemaName`: adds what
// keeping the keys takes (the columns unless they exist, the indexes, the
// triggers, the stale mark) and derives every key.
void add(sql::Connection& conn, const QString& schemaName, const QString& table,
         const TableSchema& schema, const Keys& keys, bool addColumns);

// Brings the file to the form above when it is not there yet: a file of the
// earlier form (indexes over the program's folding function) or one whose
// keys the definitions ask for but the file lacks (a file made before its
// table was ordered alphabetically gains the sort key here); and derives the keys
// anew when they are marked stale. Each is one transaction; on failure the
// file is as it was. Returns the schema as it then stands.
TableSchema bringUp(sql::Connection& conn, const QString& schemaName, const QString& table,
                    const Keys& wantedKeys);

} // namespace foldedkeys
