#include "sqlite/TableFile.h"

#include "errors/DatabaseError.h"
#include "sqlite/CheckRecord.h"
#include "sqlite/Connection.h"
#include "sqlite/FoldedKeys.h"
#include "sqlite/SqliteRowStore.h"
#include "sqlite/SqliteSchema.h"

#include <algorithm>

namespace tablefile {

namespace {

// Changes by other connections since the last call move it; this one's do not.
qint64 dataVersion(sql::Connection& conn, const QString& schemaName) {
    sql::Statement st(conn, QStringLiteral("PRAGMA %1.data_version").arg(sql::quoted(schemaName)));
    return st.step() ? st.int64(0) : -1;
}

// A file whose table lacks a field of the definitions is not a table this
// program can use: it is refused before anything is written to it.
void checkFields(sql::Connection& conn, const QString& schemaName, const QString& table,
                 const QStringList& fields) {
    const TableSchema schema = schema::read(conn, schemaName, table);
    for (const QString& name : fields) {
        const bool there = std::any_of(schema.fields.begin(), schema.fields.end(), [&](auto& f) {
            return f.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!there)
            throw DatabaseError(DatabaseError::Kind::Damaged,
                                QString::fromLatin1(errors::fieldNotFound).arg(name));
    }
}

} // namespace

Opened open(const QString& file, const QString& table, const QStringList& fields,
            const DerivedKeys& keys, const std::shared_ptr<sql::Connection>& host) {
    checkBeforeOpening(file);
    Opened opened;
    opened.file = file;
    // A file that changed since it last passed the full check is read whole;
    // one that did not is trusted on its header and what opening reads.
    const bool checked = checkrecord::unchangedSinceCheck(file);
    std::shared_ptr<sql::Connection> conn;
    QString schemaName = QStringLiteral("main");
    if (host) {
        conn = host;
        schemaName = QStringLiteral("shared_") + table;
        conn->attach(file, schemaName);
        opened.attachedAs = schemaName;
    } else {
        conn = std::make_shared<sql::Connection>(file, sql::Connection::Mode::OpenExisting);
    }
    try {
        if (!checked)
            quickCheck(*conn, schemaName);
        conn->exec(QStringLiteral("PRAGMA %1.synchronous = EXTRA")
                       .arg(sql::quoted(schemaName))
                       .toUtf8()
                       .constData());
        checkFields(*conn, schemaName, table, fields);
        TableSchema schema = foldedkeys::bringUp(*conn, schemaName, table, keys);
        opened.store = std::make_unique<SqliteRowStore>(conn, schemaName, table, std::move(schema));
        if (!checked)
            checkrecord::record(file);
        opened.dataVersion = dataVersion(*conn, schemaName);
    } catch (...) {
        opened.store.reset();
        if (!opened.attachedAs.isEmpty()) {
            try {
                conn->detach(opened.attachedAs);
            } catch (const DatabaseError&) {
            }
        }
        throw;
    }
    return opened;
}

void release(Opened& opened) {
    if (!opened.store && opened.attachedAs.isEmpty())
        return;
    std::shared_ptr<sql::Connection> conn =
        opened.store ? opened.store->sharedConnection() : nullptr;
    opened.store.reset();
    // Only this connection wrote since the file was checked: it is as SQLite
    // left it, and need not be read whole at the next start.
    if (conn && sqlite3_get_autocommit(conn->handle())) {
        try {
            const QString schemaName =
                opened.attachedAs.isEmpty() ? QStringLiteral("main") : opened.attachedAs;
            if (opened.dataVersion >= 0 && dataVersion(*conn, schemaName) == opened.dataVersion)
                checkrecord::record(opened.file);
        } catch (const DatabaseError&) {
        }
    }
    if (conn && !opened.attachedAs.isEmpty()) {
        try {
            conn->detach(opened.attachedAs);
        } catch (const DatabaseError&) {
            // The host is inside a transaction: the file stays attached until it closes.
        }
    }
    opened.attachedAs.clear();
}

} // namespace tablefile
