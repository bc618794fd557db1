#pragma once

#include "store/PgConnection.h"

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
    // The rows a statement changed.
    static int changed(const pg::Result& result);

    // Transactions nest: an inner one is a savepoint of the outer.
    void begin();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const { return depth_ > 0; }

    // Stores told of changes by others (their table's notices), and after a reconnection.
    void add(PgRowStore* store);
    void remove(PgRowStore* store);

    using Listener = std::function<void()>;
    void addRollbackListener(const void* owner, Listener listener);
    void removeRollbackListener(const void* owner);
    void rolledBack(const void* except);

    // The channel the tables' triggers notify, with the table's name.
    static constexpr const char* channel = "recipes_changes";

private:
    void setUp();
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
    bool broken_ = false; // lost inside a transaction: it fails until it ends
    bool scheduled_ = false;
    bool everything_ = false;
    QSet<QString> pending_;
    std::vector<PgRowStore*> stores_;
    std::vector<std::pair<const void*, Listener>> listeners_;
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
