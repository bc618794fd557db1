#pragma once

#include "errors/DatabaseError.h"
#include "store/RollbackListeners.h"
#include "store/Value.h"
#include "text/CaseFold.h"
#include "text/Identifier.h"

#include <QString>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace sql {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};

// Why a statement failed, in words a user can act on, with its kind.
DatabaseError describe(sqlite3* db, int rc);

// How long a write waits for another program's lock on the file. Reads do
// not wait: they run while a grid paints, and a locked file must not freeze it.
inline constexpr int writeBusyTimeoutMs = 3000;

// One SQLite connection, opened on a table file; other table files may be
// attached to it, so that one transaction changes several files at once
// (SQLite commits such a transaction atomically in rollback-journal mode).
class Connection {
public:
    enum class Mode { OpenExisting, Create, ReadOnly };
    Connection(const QString& fileName, Mode mode);

    sqlite3* handle() const { return db_.get(); }
    void exec(const char* sqlText);
    // Throws a plain message (no component name) describing rc.
    [[noreturn]] void fail(int rc) const;

    // Attaches another table file under a schema name; detaches it.
    void attach(const QString& fileName, const QString& schemaName);
    void detach(const QString& schemaName);

    // The tables on this connection told when a transaction that spanned
    // several of them was rolled back.
    RollbackListeners& rollbackListeners() { return rollbacks_; }

private:
    std::unique_ptr<sqlite3, DbCloser> db_;
    RollbackListeners rollbacks_;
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

// BEGIN ... COMMIT; rolls back unless committed. Inside another
// transaction of the same connection it is a savepoint of that transaction,
// so that the outer one decides for both.
class Transaction {
    Q_DISABLE_COPY(Transaction)

public:
    explicit Transaction(Connection& conn);
    ~Transaction();
    void commit();
    void rollback();
    bool nested() const { return nested_; }

private:
    Connection& conn_;
    bool nested_ = false;
    bool done_ = false;
};

// A read transaction: many reads under one shared lock of the file instead
// of taking and dropping it for each. Nothing is begun when the connection
// is inside a transaction already (a change being stored). A deferred BEGIN:
// the first read takes the lock, and a read never waits for another
// program's lock. Should it fail, the reads go one by one.
class ReadTransaction {
    Q_DISABLE_COPY(ReadTransaction)

public:
    explicit ReadTransaction(Connection& conn);
    ~ReadTransaction();
    bool active() const { return db_ != nullptr; }

private:
    sqlite3* db_ = nullptr;
};

// The folding the case-insensitive comparisons use everywhere.
inline QString fold(const QString& text) {
    return caseFold(text);
}

// Double-quoted SQL identifier; names are checked to be plain words before
// use, of at most 64 characters here (Identifier.h).
inline QString quoted(const QString& identifier) {
    return quotedIdentifier(identifier);
}
inline bool isPlainIdentifier(const QString& name) {
    return ::isPlainIdentifier(name, 64);
}

} // namespace sql
