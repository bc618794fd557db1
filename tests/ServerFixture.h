#pragma once
// The server tests' databases: each test gets a fresh database of its own on
// the test cluster that scripts/test starts (RECIPES_TEST_SERVER: the
// connection string of a superuser; RECIPES_TEST_SERVER_DIR: the cluster's
// folder), dropped when the test ends.
#include "errors/DatabaseError.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <thread>

namespace servertest {

struct ConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultClear {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Conn = std::unique_ptr<PGconn, ConnCloser>;
using Result = std::unique_ptr<PGresult, ResultClear>;

inline QString server() {
    return qEnvironmentVariable("RECIPES_TEST_SERVER");
}

// Why the server tests cannot run here, or empty.
inline QString missingServer() {
    if (server().isEmpty())
        return QStringLiteral("The server tests need the throwaway PostgreSQL cluster that "
                              "scripts/test starts: run them through scripts/test (it sets "
                              "RECIPES_TEST_SERVER)");
    return {};
}

// A plain libpq connection, as any other tool would make it.
inline Conn connect(const QString& conninfo) {
    Conn c(PQconnectdb(conninfo.toUtf8().constData()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        qFatal("cannot connect to the test cluster: %s", PQerrorMessage(c.get()));
    return c;
}

// Runs statements (no parameters: the tests' own texts); the result of the last.
inline Result run(PGconn* c, const QString& sqlText) {
    Result r(PQexec(c, sqlText.toUtf8().constData()));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        qWarning("statement failed: %s: %s", qPrintable(sqlText), PQresultErrorMessage(r.get()));
    return r;
}

inline QString value(const Result& r, int row = 0, int col = 0) {
    if (row >= PQntuples(r.get()) || col >= PQnfields(r.get()))
        return QStringLiteral("<no such row>");
    return QString::fromUtf8(PQgetvalue(r.get(), row, col));
}

// The kind of the error that f throws; General when it throws none.
inline DatabaseError::Kind kindOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DatabaseError& e) {
        return e.kind();
    }
    return DatabaseError::Kind::General;
}

// The test cluster stopped at once (as a crash would) and started again.
inline bool pgCtl(const QStringList& args) {
    const QString dir = qEnvironmentVariable("RECIPES_TEST_SERVER_DIR");
    QProcess p;
    QStringList all{QStringLiteral("-u"), QStringLiteral("postgres"),
                    QStringLiteral("--"), QStringLiteral("/usr/lib/postgresql/15/bin/pg_ctl"),
                    QStringLiteral("-D"), dir + QStringLiteral("/data")};
    all << args;
    p.start(QStringLiteral("runuser"), all);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// Another workstation caught in the middle of a change: its transaction,
// begun on a connection of its own and left open, commits from a thread of
// its own as soon as a connection to the database waits for one of its locks
// (or after ten seconds, when none does).
class OpenTransaction {
public:
    OpenTransaction(const QString& conninfo, const QStringList& statements)
        : conn_(connect(conninfo)), watcher_(connect(conninfo)) {
        run(conn_.get(), "BEGIN");
        for (const QString& statement : statements)
            run(conn_.get(), statement);
        thread_ = std::thread([this] {
            using namespace std::chrono_literals;
            for (int i = 0; i < 200 && !waitedFor_; ++i) {
                const Result r =
                    run(watcher_.get(), "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                        "current_database() AND wait_event_type = 'Lock'");
                waitedFor_ = value(r) != "0";
                if (!waitedFor_)
                    std::this_thread::sleep_for(50ms);
            }
            run(conn_.get(), "COMMIT");
        });
    }
    ~OpenTransaction() { finish(); }
    OpenTransaction(const OpenTransaction&) = delete;
    OpenTransaction& operator=(const OpenTransaction&) = delete;

    // Whether anyone waited for it; once it has committed.
    bool waitedFor() {
        finish();
        return waitedFor_;
    }

private:
    void finish() {
        if (thread_.joinable())
            thread_.join();
    }

    Conn conn_, watcher_;
    std::atomic_bool waitedFor_ = false;
    std::thread thread_;
};

} // namespace servertest

// A fresh database on the test cluster, dropped when this goes.
class ServerDatabase {
public:
    ServerDatabase() {
        static QAtomicInt counter;
        name_ = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        const auto admin = servertest::connect(servertest::server());
        servertest::run(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name_));
        servertest::run(admin.get(), QStringLiteral("CREATE DATABASE %1").arg(name_));
    }
    ~ServerDatabase() {
        const auto admin = servertest::connect(servertest::server());
        servertest::run(admin.get(),
                        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    }
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    const QString& name() const { return name_; }
    // The superuser's connection string to this database (a later keyword wins).
    QString conninfo() const { return servertest::server() + QStringLiteral(" dbname=") + name_; }
    // Another role's, with a password when given.
    QString conninfo(const QString& user, const QString& password = {}) const {
        QString s = conninfo() + QStringLiteral(" user=") + user;
        if (!password.isEmpty())
            s += QStringLiteral(" password=") + password;
        return s;
    }

private:
    QString name_;
};
