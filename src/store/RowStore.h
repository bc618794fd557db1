#pragma once

#include "Connection.h"
#include "Schema.h"
#include "Value.h"

#include <QHash>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using RowId = sqlite3_int64;
using Row = std::vector<Value>;

// One field equal to a value, letter case ignored, whole value.
struct RowFilter {
    int field = -1;
    QString value;
};

// The SQL side of one open table: reads rows by id, finds and orders them,
// and stores each change as one committed transaction.
class RowStore {
public:
    // The table `table` in the database `schemaName` ("main", or the name a
    // file is attached under) of a connection that may be shared.
    RowStore(std::shared_ptr<sql::Connection> conn, const QString& schemaName, const QString& table,
             TableSchema schema);

    const TableSchema& schema() const { return schema_; }
    sql::Connection& connection() const { return *conn_; }
    const std::shared_ptr<sql::Connection>& sharedConnection() const { return conn_; }

    // The ids of the rows the filter lets through, in the table's order.
    std::vector<RowId> load(const std::optional<RowFilter>& filter);
    // The row's values, read once and kept in a small cache; a copy, which
    // no later read can change.
    Row read(RowId id);
    void forget() { cache_.clear(); }
    void forget(RowId id) { cache_.remove(id); }

    // First row in the table's order whose field equals value (whole value).
    std::optional<RowId> find(int field, const Value& value, bool caseInsensitive,
                              const std::optional<RowFilter>& filter);

    // First row in the table's order whose field starts with prefix, letter case ignored.
    std::optional<RowId> findPrefix(int field, const QString& prefix,
                                    const std::optional<RowFilter>& filter);

    // Ids are never reused: a new row's id is above every id the file has ever
    // held (the highest is kept in the file's header, as its user version).
    RowId insert(const Row& row);
    // Change or delete the row only while it still holds what was read
    // (`read`): else nothing is changed and the error's kind is Conflict.
    void update(RowId id, const Row& read, const Row& row);
    void remove(RowId id, const Row& read);
    // Every row whose field equals value, letter case ignored, in one transaction.
    int removeWhere(int field, const QString& value);
    int updateWhere(int field, const QString& value, int setField, const Value& newValue);

    // Names compared with letter case ignored, and rows found by their exact
    // value (RowStoreNames.cpp). The field's value of the first row in the
    // table's order whose field equals `value` with letter case ignored and is
    // not `except` (exactly), or nothing.
    std::optional<QString> caseTwin(int field, const QString& value, const Value& except);
    // Every row whose field is exactly value, in one transaction.
    int removeExactly(int field, const Value& value);
    int updateExactly(int field, const Value& value, int setField, const Value& newValue);

    // The table's order: by the primary key, else by insertion.
    bool before(RowId a, const Row& ra, RowId b, const Row& rb) const;
    bool matches(const Row& row, const std::optional<RowFilter>& filter) const;

private:
    Value column(sql::Statement& st, int col, int field) const;
    Row rowFrom(sql::Statement& st, int firstColumn) const;
    QString folded(int field) const;
    QString whereFilter(const std::optional<RowFilter>& filter, int param) const;
    sql::Statement& cached(std::optional<sql::Statement>& slot, const QString& text);
    // A statement prepared once per text and kept for the life of the table.
    sql::Statement& prepared(const QString& text);
    int commit(sql::Statement& st);
    QString guard(int firstParam) const;
    void bindGuard(sql::Statement& st, int firstParam, const Row& read) const;
    [[noreturn]] void conflict(RowId id);

    std::shared_ptr<sql::Connection> conn_;
    QString schemaName_;
    QString table_;
    QString quotedTable_;
    TableSchema schema_;
    std::vector<int> keyIndexes_;
    QString orderBy_;
    QString columnList_;
    QHash<RowId, Row> cache_;
    std::optional<sql::Statement> readSt_, insertSt_, deleteSt_;
    std::map<QString, std::unique_ptr<sql::Statement>> statements_;
};
