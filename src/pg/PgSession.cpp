#include "pg/PgSession.h"

#include "pg/PgRowStore.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace {
constexpr int retryMs = 2000;
} // namespace

PgSession::PgSession(const QString& conninfo)
    : conn_(std::make_unique<pg::Connection>(conninfo)), retry_(new QTimer(this)) {
    retry_->setInterval(retryMs);
    connect(retry_, &QTimer::timeout, this, [this] { startReconnect(); });
    setUp();
}

PgSession::~PgSession() = default;

// What every connection of the program does first: marks its writes as the
// program's own (the tables' triggers leave their keys alone), listens for
// the others' changes, and watches its socket for their notices.
void PgSession::setUp() {
    // A row another workstation holds in a transaction is waited for a few
    // seconds, then the change is refused as busy (as a locked file is).
    conn_->exec(QStringLiteral("LISTEN ") + QString::fromLatin1(channel), {},
                {QStringLiteral("SELECT set_config('recipes.writer', 'program', false)"),
                 QStringLiteral("SELECT set_config('lock_timeout', '5s', false)")});
    dropNotifier();
    if (const int fd = PQsocket(conn_->handle()); fd >= 0) {
        notifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { hear(); });
    }
}

// Connects anew at once (an operation asked for the server).
bool PgSession::reconnect() {
    dropConnecting(); // the timer's attempt gives way
    if (!conn_->reset())
        return false;
    try {
        connected();
    } catch (const DatabaseError&) {
        return false;
    }
    return true;
}

void PgSession::connected() {
    setUp();
    broken_ = false;
    retry_->stop();
    // What others changed meanwhile is not known: every table reads anew.
    everything_ = true;
    schedule();
}

// A tick of the timer while lost: a new attempt, or the one under way given
// a few more ticks before it is given up.
void PgSession::startReconnect() {
    if (depth_ > 0)
        return;
    if (connecting_ && ++connectingTicks_ < 5)
        return;
    dropConnecting();
    connectingTicks_ = 0;
    stepReconnect(conn_->resetStart());
}

void PgSession::stepReconnect(pg::Connection::Step step) {
    dropConnecting();
    if (step == pg::Connection::Step::Failed)
        return; // the next tick tries again
    if (step == pg::Connection::Step::Done) {
        try {
            connected();
        } catch (const DatabaseError&) {
            lose();
        }
        return;
    }
    const int fd = PQsocket(conn_->handle());
    if (fd < 0)
        return;
    connecting_ = new QSocketNotifier(
        qintptr(fd),
        step == pg::Connection::Step::Reading ? QSocketNotifier::Read : QSocketNotifier::Write,
        this);
    connect(connecting_, &QSocketNotifier::activated, this,
            [this] { stepReconnect(conn_->resetStep()); });
}

// Let go later: this may run inside the notifier's own signal.
void PgSession::dropNotifier() {
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
}

void PgSession::dropConnecting() {
    if (connecting_) {
        connecting_->setEnabled(false);
        connecting_->deleteLater();
        connecting_ = nullptr;
    }
}

void PgSession::lose() {
    if (depth_ > 0)
        broken_ = true;
    dropNotifier();
    if (!retry_->isActive())
        retry_->start();
}

pg::Result PgSession::exec(const QString& statement, const pg::Params& params) {
    // A transaction nothing of which reached the server yet may start on a
    // new connection.
    return send(statement, params, depth_ == 0 || !sent_);
}

pg::Result PgSession::send(const QString& statement, const pg::Params& params, bool mayReconnect) {
    if (broken_)
        throw pg::lostError();
    if ((conn_->broken() || connecting_) && (!mayReconnect || !reconnect())) {
        lose();
        throw pg::lostError();
    }
    const QStringList before = std::exchange(queued_, {});
    if (depth_ > 0)
        sent_ = true; // whether it is answered or not: the rollback goes to the server
    try {
        pg::Result result = conn_->exec(statement, params, before);
        take();
        return result;
    } catch (const DatabaseError&) {
        if (conn_->broken())
            lose();
        throw;
    }
}

pg::Result PgSession::change(const QString& statement, const pg::Params& params) {
    if (depth_ == 0)
        return exec(statement, params);
    pg::Transaction tx(*this);
    pg::Result result = exec(statement, params);
    tx.commit();
    return result;
}

int PgSession::changed(const pg::Result& result) {
    return QByteArray(PQcmdTuples(result.get())).toInt();
}

void PgSession::begin() {
    if (depth_ == 0) {
        sent_ = false;
        queued_ = {QStringLiteral("BEGIN")};
    } else {
        queued_ << QStringLiteral("SAVEPOINT ") + savepoint(depth_);
    }
    ++depth_;
}

void PgSession::commit() {
    const int depth = depth_--;
    const bool broken = broken_;
    if (depth_ == 0)
        broken_ = false;
    if (broken) {
        queued_.clear();
        throw pg::lostError();
    }
    if (depth > 1) {
        const QString name = savepoint(depth - 1);
        if (!queued_.isEmpty() && queued_.back() == QStringLiteral("SAVEPOINT ") + name)
            queued_.removeLast(); // nothing was done under it
        else
            queued_ << QStringLiteral("RELEASE SAVEPOINT ") + name;
        return;
    }
    // COMMIT releases the savepoints; a transaction that sent nothing has nothing to commit.
    queued_.clear();
    if (!std::exchange(sent_, false))
        return;
    // Never on a new connection: the transaction was on the old one. A
    // transaction the server had already given up is rolled back by COMMIT.
    const pg::Result result = send(QStringLiteral("COMMIT"), {}, false);
    if (QByteArray(PQcmdStatus(result.get())) != "COMMIT")
        throw DatabaseError(QStringLiteral("Сервер отменил изменение; ничего не сохранено"));
}

void PgSession::rollback() noexcept {
    const int depth = depth_--;
    if (depth > 1 && !queued_.isEmpty() &&
        queued_.back() == QStringLiteral("SAVEPOINT ") + savepoint(depth - 1)) {
        queued_.removeLast(); // never sent: nothing to undo
        return;
    }
    // What is still queued belongs to what is undone now.
    queued_.clear();
    const bool sent = depth > 1 || std::exchange(sent_, false);
    if (broken_) {
        if (depth_ == 0)
            broken_ = false;
        return;
    }
    if (!sent || conn_->broken())
        return;
    const QString statement =
        depth > 1
            ? QStringLiteral("ROLLBACK TO SAVEPOINT s%1; RELEASE SAVEPOINT s%1").arg(depth - 1)
            : QStringLiteral("ROLLBACK");
    pg::Result(PQexec(conn_->handle(), statement.toUtf8().constData()));
    if (conn_->broken())
        lose();
}

void PgSession::add(PgRowStore* store) {
    stores_.push_back(store);
}

void PgSession::remove(PgRowStore* store) {
    std::erase(stores_, store);
}

// The socket has something: notices, or the end of the connection.
void PgSession::hear() {
    if (!PQconsumeInput(conn_->handle()) || conn_->broken()) {
        lose();
        return;
    }
    take();
}

// The notices that arrived, other than those of this connection's own changes.
void PgSession::take() {
    const int self = PQbackendPID(conn_->handle());
    while (PGnotify* n = PQnotifies(conn_->handle())) {
        if (n->be_pid != self)
            pending_.insert(QString::fromUtf8(n->extra));
        PQfreemem(n);
    }
    if (!pending_.isEmpty())
        schedule();
}

void PgSession::schedule() {
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] { dispatch(); });
}

// From the event loop: each table that others changed derives the keys their
// tools left stale, forgets the rows it kept, and tells its listener.
void PgSession::dispatch() {
    scheduled_ = false;
    if (depth_ > 0) { // a change is being stored: after it
        QTimer::singleShot(retryMs / 4, this, [this] { schedule(); });
        return;
    }
    const bool everything = std::exchange(everything_, false);
    const QSet<QString> tables = std::exchange(pending_, {});
    const std::vector<PgRowStore*> stores = stores_;
    for (PgRowStore* store : stores) {
        if (std::find(stores_.begin(), stores_.end(), store) == stores_.end())
            continue; // closed by what an earlier one was told
        if (!everything && !tables.contains(store->tableName()))
            continue;
        try {
            store->deriveStaleKeys();
            store->forget();
            store->changedOutside();
        } catch (const std::exception&) {
            // Told again by the next notice; the view reads what it can.
        }
    }
    if (!unopened_)
        return;
    const auto held = [this](const QString& table) {
        return std::any_of(stores_.begin(), stores_.end(),
                           [&](const PgRowStore* s) { return s->tableName() == table; });
    };
    const auto listener = unopened_; // the listener may replace itself
    if (everything)
        listener(QString());
    else
        for (const QString& table : tables)
            if (!held(table))
                listener(table);
}
