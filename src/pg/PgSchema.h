#pragma once

#include "store/Schema.h"

#include <QString>
#include <vector>

class PgSession;

// The tables of the program in a PostgreSQL database (in the connection's
// current schema, "public" unless the connection names another). Each holds
// the fields of its definitions (text as varchar(n) COLLATE "C", so that
// letter case counts and text orders byte by byte as in the table files;
// required fields NOT NULL; the primary key of the definitions), and beside
// them:
//   row_id      the row's id, from the table's identity sequence: never reused;
//   F_key       the field's text case-folded (FoldedKeys.h), and F_sort its
//               sort key, under indexes that also serve the table's order;
//   keys_stale  set when another tool wrote the row: a trigger then fills
//               the keys with the server's lower() (the row is found at once)
//               and the program derives them exactly when it next hears of it.
// A statement-level trigger notifies the channel recipes_changes with the
// table's name, for the other workstations. The table recipes_schema holds
// the version of this form, for a later program to bring it up to date.
namespace pgschema {

inline constexpr const char* idColumn = "row_id";
inline constexpr const char* staleColumn = "keys_stale";
inline constexpr int version = 1;

bool exists(PgSession& session, const QString& table);
// Makes the table from the definitions in one transaction; refuses (kind
// Denied, naming the table) when the role may not create it.
void create(PgSession& session, const QString& table, const std::vector<FieldDef>& fields,
            const std::vector<IndexDef>& indexes);
// The table's structure as the server holds it; refuses a table that is not
// of this program, or of a later form than this program knows.
TableSchema read(PgSession& session, const QString& table);

} // namespace pgschema
