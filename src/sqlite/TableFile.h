#pragma once

#include "store/Schema.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace sql {
class Connection;
}
class SqliteRowStore;

// The file of one table on disk: what is checked before it is trusted, and
// how a new one comes into being whole or not at all. Only entries the
// program made are ever removed or replaced.
namespace tablefile {

// Whether anything stands at the path (a link is not followed).
bool exists(const QString& file);
// A plain file that holds no data at all: 0 bytes, or a database with no
// schema, with no journal beside it. A table whose making never finished.
bool neverFinished(const QString& file);
// Refuses what is not a plain file with SQLite's header, not in rollback
// journal mode, or has something beside it that is not SQLite's own journal.
void checkBeforeOpening(const QString& file);
// SQLite's quick check of one schema of an open connection.
void quickCheck(sql::Connection& conn, const QString& schemaName);
// Makes the table in a file aside and renames it into place (replacing only
// a file that never finished, when `replace`).
void create(const QString& file, const QString& table, const std::vector<FieldDef>& fields,
            const std::vector<IndexDef>& indexes, bool replace);

// An open table file: its rows, and the schema name it is attached under
// in another table's connection (empty when it has a connection of its own).
struct Opened {
    std::unique_ptr<SqliteRowStore> store;
    QString attachedAs;
    QString file;
    qint64 dataVersion = -1; // as this connection saw the file once it was open
};
// Opens the table `table` in `file` after the checks above: on a connection
// of its own, or attached to `host` when one is given, so that the host's
// transactions can take this file's changes too. A table that lacks one of
// `fields` is refused ("Field '...' not found") untouched. The file keeps the derived
// keys `keys` (see FoldedKeys.h): brought to that form, or its keys
// derived anew, first when needed. On failure nothing is left open or
// attached, and the file is as it was.
Opened open(const QString& file, const QString& table, const QStringList& fields,
            const DerivedKeys& keys, const std::shared_ptr<sql::Connection>& host);
// Lets go of an open table file: its statements and its attachment.
void release(Opened& opened);

} // namespace tablefile
