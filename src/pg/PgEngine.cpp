// The server's side behind the engine's interface: the tables in one
// PostgreSQL database, all on one connection.
#include "pg/ServerEngine.h"

#include "errors/DatabaseError.h"
#include "pg/PgQuote.h"
#include "pg/PgRowStore.h"
#include "pg/PgSchema.h"
#include "pg/PgSession.h"

#include <QFileInfo>
#include <algorithm>

namespace {

class PgTable final : public OpenedTable {
public:
    explicit PgTable(std::unique_ptr<PgRowStore> store) : store_(std::move(store)) {}
    RowStore& rows() override { return *store_; }

private:
    std::unique_ptr<PgRowStore> store_;
};

class PgEngine final : public TableEngine {
public:
    explicit PgEngine(const QString& conninfo) : session_(std::make_shared<PgSession>(conninfo)) {}

    // A table on the server is named as its file would be, without folders.
    QString location(const QString& path) const override { return QFileInfo(path).fileName(); }
    bool exists(const QString& location) const override {
        return pgschema::exists(*session_, location);
    }
    bool neverFinished(const QString&) const override {
        return false; // a table is made in one transaction: whole or not at all
    }
    void create(const QString& location, const QString&, const std::vector<FieldDef>& fields,
                const std::vector<IndexDef>& indexes, bool) override {
        checkName(location);
        try {
            pgschema::create(*session_, location, fields, indexes);
        } catch (const DatabaseError& e) {
            // Another workstation made it at the same moment: it is there now.
            if (e.kind() == DatabaseError::Kind::Lost || e.kind() == DatabaseError::Kind::Denied ||
                !pgschema::exists(*session_, location))
                throw;
        }
    }
    std::unique_ptr<OpenedTable> open(const QString& location, const QString&,
                                      const QStringList& fields, const DerivedKeys&,
                                      OpenedTable*) override {
        checkName(location);
        TableSchema schema = pgschema::read(*session_, location);
        for (const QString& name : fields) {
            const bool there =
                std::any_of(schema.fields.begin(), schema.fields.end(), [&](const FieldDef& f) {
                    return f.name.compare(name, Qt::CaseInsensitive) == 0;
                });
            if (!there)
                throw DatabaseError(DatabaseError::Kind::Damaged,
                                    QString::fromLatin1(errors::fieldNotFound).arg(name));
        }
        auto store = std::make_unique<PgRowStore>(session_, location, std::move(schema));
        store->deriveStaleKeys();
        return std::make_unique<PgTable>(std::move(store));
    }
    QString version() const override { return session_->connection().version(); }
    QString whereabouts() const override { return session_->connection().whereabouts(); }
    bool oneCopyAtATime() const override { return false; }
    bool tellsWhenReachable() const override { return true; }
    void setUnopenedListener(UnopenedListener listener) override {
        session_->setUnopenedListener(std::move(listener));
    }

private:
    // Tables are named by the program's definitions: plain words only.
    static void checkName(const QString& table) {
        if (!pg::isPlainName(table))
            throw DatabaseError(QStringLiteral("Недопустимое имя таблицы '%1'").arg(table));
    }

    std::shared_ptr<PgSession> session_;
};

} // namespace

std::unique_ptr<TableEngine> connectServer(const QString& conninfo) {
    return std::make_unique<PgEngine>(conninfo);
}
