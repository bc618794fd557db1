#pragma once

#include "errors/DatabaseError.h"
#include "store/Value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace pg {

struct ConnCloser {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
struct ResultClear {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClear>;

// The values bound to a statement's parameters ($1, $2, ...), as text.
class Params {
public:
    Params& add(const Value& value);
    Params& add(const QString& text);
    Params& add(qint64 number);
    // A text[] or bigint[] parameter: an array literal of the values (a null
    // QString is a NULL element).
    Params& addTextArray(const QStringList& values);
    Params& addIdArray(const std::vector<qint64>& ids);

    int count() const { return int(values_.size()); }
    std::vector<const char*> pointers() const;

private:
    std::vector<QByteArray> values_;
    std::vector<bool> nulls_;
};

// Why the server refused a statement, in words a user can act on, with its kind.
DatabaseError describe(const PGresult* result, const QString& statement);

// One libpq connection, made at once from a connection string or URI.
// Throws a DatabaseError with a Russian message when it cannot be made
// (server out of reach, password refused, no such database).
class Connection {
public:
    explicit Connection(const QString& conninfo);

    PGconn* handle() const { return conn_.get(); }
    // Whether the connection is known lost: libpq says so, or a statement
    // failed without the server's word (libpq's own error: the connection
    // ended under it).
    bool broken() const { return lost_ || PQstatus(conn_.get()) == CONNECTION_BAD; }
    // Runs one statement with bound parameters, after the statements of
    // `before` (none of them with parameters: a transaction's BEGIN, its
    // savepoints), all sent at once and answered at once (one round trip);
    // throws what the server said to the first of them that failed. A
    // statement is prepared on the connection the first time it is sent, in
    // the same round trip, and only executed after that.
    Result exec(const QString& statement, const Params& params = {},
                const QStringList& before = {});
    // Connects anew with the same settings; whether that worked.
    bool reset();
    // The same without waiting: started, then stepped whenever the socket
    // is ready (for reading or for writing, as the step says) until it is done.
    enum class Step { Reading, Writing, Done, Failed };
    Step resetStart();
    Step resetStep();

    QString user() const;
    QString database() const;
    // "сервер localhost:5432, база recipes, пользователь cook".
    QString whereabouts() const;
    // "PostgreSQL 15.4".
    QString version() const;

private:
    // The connection's prepared statements go with it.
    void forgetPrepared();
    [[noreturn]] void fail(const PGresult* result, const QString& statement);

    std::unique_ptr<PGconn, ConnCloser> conn_;
    bool lost_ = false;
    // Each statement prepared on this connection, by its text: its name.
    QHash<QByteArray, QByteArray> prepared_;
    int serial_ = 0;
};

// The text of one field of a result, as UTF-8.
inline QString text(const PGresult* result, int row, int col) {
    return QString::fromUtf8(PQgetvalue(result, row, col), PQgetlength(result, row, col));
}

// A lost connection's error: nothing was stored.
DatabaseError lostError();

} // namespace pg
