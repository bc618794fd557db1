#pragma once

#include "sqlite/Connection.h"
#include "store/EngineRowStore.h"

#include <map>
#include <memory>
#include <optional>

// The SQLite side of one open table: its rows in one table of a database
// file, on a connection that other table files may share (attached), so that
// one transaction changes several files at once.
class SqliteRowStore final : public EngineRowStore {
public:
    // The table `table` in the database `schemaName` ("main", or the name a
    // file is attached under) of a connection that may be shared.
    SqliteRowStore(std::shared_ptr<sql::Connection> conn, const QString& schemaName,
                   const QString& table, TableSchema schema);

    sql::Connection& connection() const { return *conn_; }
    const std::shared_ptr<sql::Connection>& sharedConnection() const { return conn_; }

    std::vector<RowId> load(const std::optional<RowFilter>& filter) override;
    Row read(RowId id) override;
    std::optional<RowId> find(int field, const Value& value, bool caseInsensitive,
                              const std::optional<RowFilter>& filter) override;
    std::optional<RowId> findPrefix(int field, const QString& prefix,
                                    const std::optional<RowFilter>& filter) override;
    std::vector<Row> readMatching(int field, const QStringList& values,
                                  bool caseInsensitive) override;
    std::vector<Value> readColumn(int field) override;
    RowId insert(const Row& row) override;
    void update(RowId id, const Row& read, const Row& row) override;
    void remove(RowId id, const Row& read) override;
    int removeWhere(int field, const QString& value) override;
    int updateWhere(int field, const QString& value, int setField, const Value& newValue) override;
    std::optional<QString> caseTwin(int field, const QString& value, const Value& except) override;
    bool holdMatching(int field, const Value& value, bool caseInsensitive) override;
    void lockRow(RowId id) override;
    int removeExactly(int field, const Value& value) override;
    int updateExactly(int field, const Value& value, int setField, const Value& newValue) override;
    std::unique_ptr<StoreTransaction> transaction() override;
    std::unique_ptr<ReadScope> readScope() override;

protected:
    RollbackListeners& rollbackListeners() override { return conn_->rollbackListeners(); }

private:
    Value column(sql::Statement& st, int col, int field) const;
    Row rowFrom(sql::Statement& st, int firstColumn) const;
    QString folded(int field) const;
    QString whereFilter(const std::optional<RowFilter>& filter, int param) const;
    sql::Statement& cached(std::optional<sql::Statement>& slot, const QString& text);
    // A statement prepared once per text and kept for the life of the table.
    sql::Statement& prepared(const QString& text);
    int commit(sql::Statement& st);
    int updateRows(const QString& where, const Value& whereValue, int setField,
                   const Value& newValue);
    QString guard(int firstParam) const;
    void bindGuard(sql::Statement& st, int firstParam, const Row& read) const;

    std::shared_ptr<sql::Connection> conn_;
    QString schemaName_;
    std::optional<sql::Statement> readSt_, insertSt_, deleteSt_;
    std::map<QString, std::unique_ptr<sql::Statement>> statements_;
};
