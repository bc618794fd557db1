#pragma once

#include "pg/PgConnection.h"
#include "store/RollbackListeners.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;
class PgRowStore;

// The one connection of a server engine, shared by every table opened on it
// (so that one transaction spans them), and what it hears: the server's
// notices of changes made by other workstations, and its own loss.
//
// Every statement goes through exec(): a connection found lost is made anew
// first (outside a transaction), and a statement that loses it fails with
// kind Lost. While lost, a timer tries again every few seconds. Once
// connected again, every open table is told to read its rows anew.
class PgSession final : public QObject {
    Q_OBJECT

public:
    explicit PgSession(const QString& conninfo);
    ~PgSession() override;

    pg::Connection& connection() { return *conn_; }
    pg::Result exec(const QString& statement, const pg::Params& params = {});
    // One statement that changes rows. On its own it is its own transaction,
    // committed when its answer has come (one round trip); inside a
    // transaction, a savepoint of that.
    pg::Result change(const QString& statement, const pg::Params& params = {});
    // The rows a statement changed.
    static int changed(const pg::Result& result);

    // Transactions nest: an inner one is a savepoint of the outer. BEGIN,
    // SAVEPOINT and RELEASE go to the server with the next statement (in its
    // round trip); a transaction that sent nothing sends no COMMIT either.
    void begin();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const { return depth_ > 0; }

    // Whether the tables' version record was found no newer than this
    // program's: checked at the first open of a session, not at every one.
    bool versionChecked() const { return versionChecked_; }
    void setVersionChecked() { versionChecked_ = true; }

    // Stores told of changes by others (their table's notices), and after a reconnection.
    void add(PgRowStore* store);
    void remove(PgRowStore* store);

    // Told of others' changes to tables no store here holds (TableEngine.h).
    void setUnopenedListener(std::function<void(const QString&)> listener) {
        unopened_ = std::move(listener);
    }

    // The tables of this session told when a transaction that spanned
    // several of them was rolled back.
    RollbackListeners& rollbackListeners() { return rollbacks_; }

    // The channel the tables' triggers notify, with the table's name.
    static constexpr const char* channel = "recipes_changes";

private:
    void setUp();
    pg::Result send(const QString& statement, const pg::Params& params, bool mayReconnect);
    static QString savepoint(int depth) { return QStringLiteral("s%1").arg(depth); }
    bool reconnect();
    // The timer's reconnection, which never waits for the server.
    void startReconnect();
    void stepReconnect(pg::Connection::Step step);
    void connected();
    void lose();
    void dropNotifier();
    void dropConnecting();
    void hear();
    void take();
    void schedule();
    void dispatch();

    std::unique_ptr<pg::Connection> conn_;
    QSocketNotifier* notifier_ = nullptr;
    QSocketNotifier* connecting_ = nullptr; // the socket of a reconnection under way
    int connectingTicks_ = 0;
    QTimer* retry_ = nullptr;
    int depth_ = 0;
    // What the transaction has to tell the server before its next statement.
    QStringList queued_;
    bool versionChecked_ = false;
    bool sent_ = false;   // something of the outermost transaction reached the server
    bool broken_ = false; // lost inside a transaction: it fails until it ends
    bool scheduled_ = false;
    bool everything_ = false;
    QSet<QString> pending_;
    std::vector<PgRowStore*> stores_;
    RollbackListeners rollbacks_;
    std::function<void(const QString&)> unopened_;
};

namespace pg {

// BEGIN ... COMMIT (or a savepoint inside another); rolled back unless committed.
class Transaction {
public:
    explicit Transaction(PgSession& session) : session_(session) { session_.begin(); }
    ~Transaction() {
        if (!done_)
            session_.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        done_ = true;
        session_.commit();
    }
    void rollback() {
        if (!done_) {
            done_ = true;
            session_.rollback();
        }
    }

private:
    PgSession& session_;
    bool done_ = false;
};

} // namespace pg
