/*
 * Wraps an SQLite connection, its prepared statements and its transactions, and turns failed calls
 * into a DatabaseError through fail() and describe(). A Statement is prepared on a Connection,
 * bound, stepped and read by column; Transaction and ReadTransaction end in their destructors what
 * they began. Both look at the connection's autocommit state to learn whether a transaction is
 * already open. The busy timeout is shared state too: it is zero except while an outermost
 * Transaction runs.
 */
#include "sqlite/Connection.h"

#include "errors/DatabaseError.h"
#include "text/SortKey.h"

#include <QFile>

namespace sql {

namespace {

// A text made from a text by `make`; null stays null.
template <QString (*make)(const QString&)>
void textFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text is fetched before its length, because sqlite3_value_text() may convert the value
    // and so change the byte count.
    const auto* raw = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    const QByteArray made = make(QString::fromUtf8(raw, n)).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as made is gone when the function returns.
    sqlite3_result_text(ctx, made.constData(), int(made.size()), SQLITE_TRANSIENT);
}

} // namespace

DatabaseError describe(sqlite3* db, int rc) {
    using Kind = DatabaseError::Kind;
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE, 2067, gives
    // 19, SQLITE_CONSTRAINT.
    const int primary = rc & 0xff;
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseError(
            Kind::Busy, QStringLiteral("Таблица занята другой программой; ничего не изменено"));
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DatabaseError(
            Kind::ReadOnly,
            QStringLiteral("Файл таблицы нельзя записать (только чтение); ничего не изменено"));
    case SQLITE_FULL:
        return DatabaseError(Kind::Full, QStringLiteral("Диск заполнен; ничего не изменено"));
    case SQLITE_IOERR:
        return DatabaseError(
            Kind::IO, QStringLiteral("Ошибка ввода-вывода в файле таблицы; ничего не изменено (%1)")
                          .arg(detail));
    case SQLITE_CANTOPEN:
        return DatabaseError(Kind::IO,
                             QStringLiteral("Файл таблицы не открывается (%1)").arg(detail));
    case SQLITE_NOTADB:
        return DatabaseError(Kind::Damaged,
                             QStringLiteral("Файл не является таблицей этой программы"));
    case SQLITE_CORRUPT:
        return DatabaseError(Kind::Damaged, QStringLiteral("Файл таблицы повреждён"));
    case SQLITE_CONSTRAINT:
        // Compares the full code, which arrives only because the constructor turns extended result
        // codes on.
        if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE)
            return DatabaseError(Kind::KeyViolation, QString::fromLatin1(errors::keyViolation));
        return DatabaseError(QStringLiteral("Таблица не приняла строку (%1)").arg(detail));
    default:
        return DatabaseError(detail.isEmpty() ? QStringLiteral("Ошибка базы данных %1").arg(rc)
                                              : detail);
    }
}

Connection::Connection(const QString& fileName, Mode mode) {
    sqlite3* raw = nullptr;
    // Never through a symbolic link: only entries the program made are written.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    flags |= mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == Mode::Create)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &raw, flags, nullptr);
    // Taken over before rc is checked: a failed open usually still yields a handle, which holds
    // the error message and has to be closed.
    db_.reset(raw);
    if (rc != SQLITE_OK)
        fail(rc);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 0);
    // The derivations of the keys the files keep (FoldedKeys.h).
    for (const auto& [name, function] : {std::pair{"casefold", &textFunction<fold>},
                                         std::pair{"sortkey", &textFunction<sortKey>}}) {
        // SQLITE_DETERMINISTIC promises the same result for the same text, which SQLite requires
        // of functions used in indexes.
        const int frc = sqlite3_create_function_v2(raw, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                   nullptr, function, nullptr, nullptr, nullptr);
        if (frc != SQLITE_OK)
            fail(frc);
    }
}

void Connection::fail(int rc) const {
    throw describe(db_.get(), rc);
}

// The text may hold several statements; the first to fail stops the rest.
void Connection::exec(const char* sqlText) {
    const int rc = sqlite3_exec(db_.get(), sqlText, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

// Both names are bound as parameters, so quotes in a path need no escaping.
void Connection::attach(const QString& fileName, const QString& schemaName) {
    Statement st(*this, QStringLiteral("ATTACH DATABASE ?1 AS ?2"));
    st.bind(1, QString::fromLocal8Bit(QFile::encodeName(fileName)));
    st.bind(2, schemaName);
    st.run();
}

void Connection::detach(const QString& schemaName) {
    Statement st(*this, QStringLiteral("DETACH DATABASE ?1"));
    st.bind(1, schemaName);
    st.run();
}

// Keeps a reference to the connection, which must outlive the statement. Only the first statement
// in sqlText is compiled.
Statement::Statement(const Connection& conn, const QString& sqlText) : conn_(conn) {
    sqlite3_stmt* raw = nullptr;
    const QByteArray utf8 = sqlText.toUtf8();
    const int rc = sqlite3_prepare_v3(conn.handle(), utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    st_.reset(raw);
    if (rc != SQLITE_OK)
        conn.fail(rc);
}

// Parameters count from 1. A statement that has been stepped must be reset before it is bound
// again, or SQLite refuses the call.
void Statement::bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(st_.get(), index);
    } else if (value.isInt()) {
        rc = sqlite3_bind_int(st_.get(), index, value.asInt());
    } else if (value.isDouble()) {
        rc = sqlite3_bind_double(st_.get(), index, value.asDouble());
    } else {
        const QByteArray utf8 = value.asString().toUtf8();
        rc = sqlite3_bind_text(st_.get(), index, utf8.constData(), int(utf8.size()),
                               SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        conn_.fail(rc);
}

void Statement::bindInt64(int index, sqlite3_int64 value) {
    const int rc = sqlite3_bind_int64(st_.get(), index, value);
    if (rc != SQLITE_OK)
        conn_.fail(rc);
}

bool Statement::step() {
    const int rc = sqlite3_step(st_.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset first, so that the failed statement does not stay active; sqlite3_reset() reports the
    // same error again, so describe() still finds its message.
    sqlite3_reset(st_.get());
    conn_.fail(rc);
}

void Statement::reset() {
    sqlite3_reset(st_.get());
    // sqlite3_reset() keeps the bindings; cleared, a parameter not bound anew is null instead of
    // holding its old value.
    sqlite3_clear_bindings(st_.get());
}

// Steps to the end and drops any rows.
void Statement::run() {
    while (step()) {
    }
}

// Ask before text() or bytes(): once they have converted a value, the type SQLite reports for it
// is undefined.
bool Statement::isNull(int col) const {
    return sqlite3_column_type(st_.get(), col) == SQLITE_NULL;
}

QString Statement::text(int col) const {
    const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(st_.get(), col));
    // The length is asked after the text, whose conversion may change it. A null column gives a
    // null QString.
    return QString::fromUtf8(raw, sqlite3_column_bytes(st_.get(), col));
}

QByteArray Statement::bytes(int col) const {
    const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(st_.get(), col));
    // Copies the bytes, since SQLite's own buffer lasts only until the next step or reset.
    return QByteArray(raw, sqlite3_column_bytes(st_.get(), col));
}

// A null column reads as 0, here and in real(); isNull() tells the two apart.
sqlite3_int64 Statement::int64(int col) const {
    return sqlite3_column_int64(st_.get(), col);
}

double Statement::real(int col) const {
    return sqlite3_column_double(st_.get(), col);
}

Transaction::Transaction(Connection& conn) : conn_(conn) {
    // Autocommit is off while a transaction is open, so this one becomes a savepoint inside it.
    // Savepoints may share a name: SQLite takes the innermost match.
    nested_ = sqlite3_get_autocommit(conn_.handle()) == 0;
    if (nested_) {
        conn_.exec("SAVEPOINT nested");
        return;
    }
    // A write waits a few seconds for another program's lock, a read never.
    // BEGIN, not BEGIN IMMEDIATE: on a connection with another file attached,
    // IMMEDIATE would open a write transaction on every file, and SQLite would
    // then commit through a super-journal even when only one file changed.
    // The first statement of every change is its write, which takes the lock
    // of that file (waiting as long as the timeout) before anything is read.
    sqlite3_busy_timeout(conn_.handle(), writeBusyTimeoutMs);
    try {
        conn_.exec("BEGIN");
    } catch (...) {
        // The destructor does not run when a constructor throws, so the timeout is put back here.
        sqlite3_busy_timeout(conn_.handle(), 0);
        throw;
    }
}

// Leaving the scope without commit(), by an exception too, undoes the changes.
Transaction::~Transaction() {
    if (!done_)
        rollback();
}

void Transaction::rollback() {
    if (done_)
        return;
    done_ = true;
    sqlite3* db = conn_.handle();
    if (nested_) {
        // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE removes it. The
        // outer transaction goes on.
        sqlite3_exec(db, "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr, nullptr);
        return;
    }
    // SQLite may already have rolled back by itself after an error such as a full disk; autocommit
    // is then on again and there is nothing left to end.
    if (sqlite3_get_autocommit(db) == 0)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 0);
}

void Transaction::commit() {
    // If this throws, done_ stays false and the destructor rolls back.
    conn_.exec(nested_ ? "RELEASE nested" : "COMMIT");
    done_ = true;
    if (!nested_)
        sqlite3_busy_timeout(conn_.handle(), 0);
}

// Keeps the reads made during its life on one snapshot. Does nothing when a transaction is already
// open or BEGIN fails; only a transaction begun here is noted in db_ for the destructor to end.
ReadTransaction::ReadTransaction(Connection& conn) {
    sqlite3* db = conn.handle();
    if (!db || sqlite3_get_autocommit(db) == 0 ||
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    db_ = db;
}

ReadTransaction::~ReadTransaction() {
    // A transaction that only read: COMMIT ends it and cannot lose anything;
    // should it fail, ROLLBACK ends it all the same.
    if (db_ && sqlite3_get_autocommit(db_) == 0 &&
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace sql
