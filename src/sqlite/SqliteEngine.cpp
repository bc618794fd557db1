// The SQLite side behind the engine's interface: one database file per table.
#include "sqlite/SqliteEngine.h"

#include "sqlite/Connection.h"
#include "sqlite/FolderLock.h"
#include "sqlite/SqliteRowStore.h"
#include "sqlite/TableFile.h"

#include <QDir>

namespace {

// Holds what tablefile::open returned for as long as the table is in use, and hands it to
// tablefile::release when destroyed. Copying is deleted because a second copy would release the
// same table again.
class SqliteTable final : public OpenedTable {
public:
    explicit SqliteTable(tablefile::Opened opened) : opened_(std::move(opened)) {}
    ~SqliteTable() override { tablefile::release(opened_); }
    SqliteTable(const SqliteTable&) = delete;
    SqliteTable& operator=(const SqliteTable&) = delete;

    RowStore& rows() override { return *opened_.store; }
    // Lets a table opened later with this one as host share its connection, so one transaction can
    // span both; null when there is no store.
    std::shared_ptr<sql::Connection> connection() const {
        return opened_.store ? opened_.store->sharedConnection() : nullptr;
    }

private:
    tablefile::Opened opened_;
};

class SqliteEngine final : public TableEngine {
public:
    QString location(const QString& path) const override { return path + QStringLiteral(".db"); }
    bool exists(const QString& location) const override { return tablefile::exists(location); }
    bool neverFinished(const QString& location) const override {
        return tablefile::neverFinished(location);
    }
    void create(const QString& location, const QString& table, const std::vector<FieldDef>& fields,
                const std::vector<IndexDef>& indexes, bool replace) override {
        tablefile::create(location, table, fields, indexes, replace);
    }
    std::unique_ptr<OpenedTable> open(const QString& location, const QString& table,
                                      const QStringList& fields, const DerivedKeys& keys,
                                      OpenedTable* host) override {
        // The cast gives null for a null host and for a table of another engine alike; either way
        // no connection is passed on to share.
        const auto* sqliteHost = dynamic_cast<SqliteTable*>(host);
        return std::make_unique<SqliteTable>(tablefile::open(
            location, table, fields, keys, sqliteHost ? sqliteHost->connection() : nullptr));
    }
    QString version() const override {
        return QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion());
    }
    std::unique_ptr<PlaceLock> lockPlace(const QString& folder) override {
        // Makes only the last level of the path. If the folder is still missing, the lock file
        // cannot be opened and the lock returned reports neither held nor heldByAnother.
        QDir().mkdir(folder); // fails harmlessly when it exists
        return std::make_unique<FolderLock>(folder);
    }
};

} // namespace

TableEngine& fileEngine() {
    // Built on the first call, then shared by every caller; it has no fields.
    static SqliteEngine engine;
    return engine;
}
