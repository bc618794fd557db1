/*
 * Opens a table file on a connection of its own or attached to the host's, and gives it up again.
 * The steps build on each other: the file is checked, connected or attached, its schema checked
 * and its keys brought up before a store is built on it. The returned Opened carries what release
 * needs later.
 */
#include "TableFile.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "FoldedKeys.h"
#include "RowStore.h"

namespace tablefile {

Opened open(const QString& file, const QString& table, const QStringList& keyFields,
            const std::shared_ptr<sql::Connection>& host) {
    checkBeforeOpening(file);
    Opened opened;
    std::shared_ptr<sql::Connection> conn;
    QString schemaName = QStringLiteral("main");
    if (host) {
        conn = host;
        schemaName = QStringLiteral("shared_") + table;
        conn->attach(file, schemaName);
        // Set only once attach has succeeded: an empty name means there is nothing to detach.
        opened.attachedAs = schemaName;
    } else {
        conn = std::make_shared<sql::Connection>(file, sql::Connection::Mode::OpenExisting);
    }
    try {
        quickCheck(*conn, schemaName);
        conn->exec(QStringLiteral("PRAGMA %1.synchronous = EXTRA")
                       .arg(sql::quoted(schemaName))
                       .toUtf8()
                       .constData());
        TableSchema schema = foldedkeys::bringUp(*conn, schemaName, table, keyFields);
        opened.store = std::make_unique<RowStore>(conn, schemaName, table, std::move(schema));
    } catch (...) {
        // The store goes before the detach, as it works on the attached schema. A failing detach
        // is swallowed, so that the first error is the one rethrown.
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
    // Held here because the detach must outlive the store.
    std::shared_ptr<sql::Connection> conn =
        opened.store ? opened.store->sharedConnection() : nullptr;
    opened.store.reset();
    if (conn && !opened.attachedAs.isEmpty()) {
        try {
            conn->detach(opened.attachedAs);
        } catch (const DatabaseError&) {
            // The host is inside a transaction: the file stays attached until it closes.
        }
    }
    // A second release now returns at its first test.
    opened.attachedAs.clear();
}

} // namespace tablefile
