#pragma once

#include "Value.h"

#include <QString>
#include <memory>
#include <sqlite3.h>

namespace sql {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};

// Why a statement failed, in words a user can act on.
QString describe(sqlite3* db, int rc);

// One SQLite database file, with the case-folding function that the
// case-insensitive look-ups and their indexes use.
class Connection {
public:
    enum class Mode { OpenExisting, Create };
    Connection(const QString& fileName, Mode mode);

    sqlite3* handle() const { return db_.get(); }
    void exec(const char* sqlText);
    // Throws a plain message (no component name) describing rc.
    [[noreturn]] void fail(int rc) const;

private:
    std::unique_ptr<sqlite3, DbCloser> db_;
};

// A prepared statement; reset and rebound for each use.
class Statement {
public:
    Statement(const Connection& conn, const QString& sqlText);

    void bind(int index, const Value& value);
    void bindInt64(int index, sqlite3_int64 value);
    // Steps once; true while a row is available.
    bool step();
    void reset();
    // Runs to completion (for statements that return no rows).
    void run();

    bool isNull(int col) const;
    QString text(int col) const;
    QByteArray bytes(int col) const;
    sqlite3_int64 int64(int col) const;
    double real(int col) const;

private:
    const Connection& conn_;
    std::unique_ptr<sqlite3_stmt, StmtFinalizer> st_;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& conn_;
    bool done_ = false;
};

// The folding the case-insensitive comparisons use everywhere.
QString fold(const QString& text);

// Double-quoted SQL identifier; names are checked to be plain words before use.
QString quoted(const QString& identifier);
bool isPlainIdentifier(const QString& name);

} // namespace sql
