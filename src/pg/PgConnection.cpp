#include "pg/PgConnection.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <poll.h>

namespace pg {

namespace {

using Kind = DatabaseError::Kind;

// How long making a connection waits for the server's answer.
constexpr int connectTimeoutMs = 15000;

QByteArray arrayElement(const QByteArray& utf8) {
    QByteArray out = "\"";
    for (const char c : utf8) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// The SQLSTATE in a message written verbosely ("FATAL:  28P01: ..."), or empty.
QString sqlState(const QString& message) {
    static const QRegularExpression code(
        QStringLiteral("(?:FATAL|ERROR|PANIC):\\s+([0-9A-Z]{5}):"));
    const auto m = code.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString who(PGconn* conn) {
    return QString::fromUtf8(PQuser(conn));
}

// Why a connection could not be made.
DatabaseError connectError(PGconn* conn) {
    const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const QString state = sqlState(message);
    const QString user = who(conn), db = QString::fromUtf8(PQdb(conn));
    if (PQconnectionNeedsPassword(conn))
        return DatabaseError(Kind::Denied,
                             QStringLiteral("Сервер требует пароль пользователя «%1», а он не "
                                            "указан (его можно дать в строке подключения или в "
                                            "файле .pgpass)")
                                 .arg(user));
    if (state == u"28P01" || (state == u"28000" && PQconnectionUsedPassword(conn)))
        return DatabaseError(
            Kind::Denied,
            QStringLiteral("Сервер не принял пароль пользователя «%1»: вход не выполнен")
                .arg(user));
    if (state == u"28000")
        return DatabaseError(
            Kind::Denied,
            QStringLiteral("Сервер не пускает пользователя «%1» в базу «%2»").arg(user, db));
    if (state == u"3D000")
        return DatabaseError(Kind::Denied, QStringLiteral("На сервере нет базы «%1»").arg(db));
    if (state == u"42501")
        return DatabaseError(Kind::Denied,
                             QStringLiteral("Пользователю «%1» не разрешено подключаться к базе "
                                            "«%2»")
                                 .arg(user, db));
    if (state == u"53300")
        return DatabaseError(Kind::Busy,
                             QStringLiteral("Сервер занят: к нему подключено слишком много "
                                            "клиентов; попробуйте позже"));
    return DatabaseError(
        Kind::Lost,
        QStringLiteral("Сервер баз данных недоступен (%1)").arg(message.section(u'\n', 0, 0)));
}

// Connects without blocking on the server's answer for longer than the
// timeout, with messages that carry their SQLSTATE.
// A connection string libpq cannot read is the user's to correct, not a
// server out of reach.
void checkSyntax(const QByteArray& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.constData(), &error);
    if (options) {
        PQconninfoFree(options);
        return;
    }
    const QString why = error ? QString::fromUtf8(error).trimmed() : QString();
    PQfreemem(error);
    throw DatabaseError(QStringLiteral("Строка подключения к серверу не разобрана: %1").arg(why));
}

// The server's notices ("already exists, skipping") are not for the cook;
// its warnings go to the program's log.
void passWarnings(void*, const PGresult* notice) {
    const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (severity && qstrcmp(severity, "WARNING") == 0)
        qWarning("%s", PQresultErrorMessage(notice));
}

PGconn* connectVerbose(const QByteArray& conninfo) {
    checkSyntax(conninfo);
    // Waits of its own, unless the string names others: for a reconnection
    // (PQreset), and for a network that stopped answering (sent data not
    // acknowledged, a silent peer), so that a lost server is noticed in
    // seconds rather than when the system gives up.
    // The program names itself to the server (pg_stat_activity), unless the
    // string names it otherwise.
    const char* const keywords[] = {
        "connect_timeout",  "tcp_user_timeout",          "keepalives_idle", "keepalives_interval",
        "keepalives_count", "fallback_application_name", "dbname",          nullptr};
    const char* const values[] = {"10",   "15000", "30", "10", "3", "recipes", conninfo.constData(),
                                  nullptr};
    PGconn* conn = PQconnectStartParams(keywords, values, 1);
    if (!conn)
        throw DatabaseError(Kind::General, QStringLiteral("Недостаточно памяти для подключения"));
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    PQsetNoticeReceiver(conn, &passWarnings, nullptr);
    const QDeadlineTimer deadline(connectTimeoutMs);
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (PQstatus(conn) != CONNECTION_BAD && status != PGRES_POLLING_OK &&
           status != PGRES_POLLING_FAILED) {
        pollfd fd{PQsocket(conn), short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int remaining = int(deadline.remainingTime());
        if (fd.fd < 0 || remaining <= 0 || poll(&fd, 1, remaining) == 0)
            break;
        status = PQconnectPoll(conn);
    }
    return conn;
}

} // namespace

Params& Params::add(const Value& value) {
    if (value.isNull()) {
        values_.emplace_back();
        nulls_.push_back(true);
        return *this;
    }
    if (value.isDouble())
        values_.push_back(QByteArray::number(value.asDouble(), 'g', 17));
    else
        values_.push_back(value.asString().toUtf8());
    nulls_.push_back(false);
    return *this;
}

Params& Params::add(const QString& text) {
    values_.push_back(text.toUtf8());
    nulls_.push_back(false);
    return *this;
}

Params& Params::add(qint64 number) {
    values_.push_back(QByteArray::number(number));
    nulls_.push_back(false);
    return *this;
}

Params& Params::addTextArray(const QStringList& values) {
    QByteArrayList items;
    for (const QString& v : values)
        items << (v.isNull() ? QByteArray("NULL") : arrayElement(v.toUtf8()));
    values_.push_back('{' + items.join(',') + '}');
    nulls_.push_back(false);
    return *this;
}

Params& Params::addIdArray(const std::vector<qint64>& ids) {
    QByteArrayList items;
    for (const qint64 id : ids)
        items << QByteArray::number(id);
    values_.push_back('{' + items.join(',') + '}');
    nulls_.push_back(false);
    return *this;
}

std::vector<const char*> Params::pointers() const {
    std::vector<const char*> out;
    for (size_t i = 0; i < values_.size(); ++i)
        out.push_back(nulls_[i] ? nullptr : values_[i].constData());
    return out;
}

DatabaseError lostError() {
    return DatabaseError(Kind::Lost,
                         QStringLiteral("Связь с сервером баз данных потеряна; ничего не "
                                        "сохранено. Программа подключится снова сама, как только "
                                        "сервер ответит"));
}

DatabaseError describe(const PGresult* result, const QString& statement) {
    const QString state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    const QString detail =
        QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)).trimmed();
    // A row held for a change (FOR SHARE, FOR UPDATE) asks the right to change the table.
    const bool change = statement.startsWith(u"INSERT") || statement.startsWith(u"UPDATE") ||
                        statement.startsWith(u"DELETE") || statement.endsWith(u" FOR SHARE") ||
                        statement.endsWith(u" FOR UPDATE");
    if (state == u"23505")
        return DatabaseError(Kind::KeyViolation, QString::fromLatin1(errors::keyViolation));
    if (state.startsWith(u"23"))
        return DatabaseError(QStringLiteral("Таблица не приняла строку (%1)").arg(detail));
    // The identity column's value given back as a 32-bit row id: beyond it,
    // the insert fails whole.
    if (state == u"22003" && statement.startsWith(u"INSERT"))
        return DatabaseError(Kind::Full,
                             QStringLiteral("Номера строк таблицы исчерпаны; ничего не изменено"));
    if (state == u"22001")
        return DatabaseError(QStringLiteral("Значение не помещается в поле (%1)").arg(detail));
    if (state == u"42501" && change)
        return DatabaseError(Kind::Denied,
                             QStringLiteral("Сервер не разрешает этому пользователю изменять "
                                            "таблицу (только чтение); ничего не изменено"));
    if (state == u"42501" && statement.startsWith(u"SELECT"))
        return DatabaseError(
            Kind::Denied,
            QStringLiteral("Сервер не разрешает этому пользователю читать таблицу (%1)")
                .arg(detail));
    if (state == u"42501")
        return DatabaseError(
            Kind::Denied,
            QStringLiteral("Сервер отказал пользователю в этом действии (%1)").arg(detail));
    if (state == u"25006")
        return DatabaseError(
            Kind::ReadOnly,
            QStringLiteral("База на сервере открыта только для чтения; ничего не изменено"));
    if (state == u"40001" || state == u"40P01" || state == u"55P03" || state == u"57014")
        return DatabaseError(Kind::Busy,
                             QStringLiteral("Строки заняты другим рабочим местом; ничего не "
                                            "изменено, попробуйте ещё раз"));
    if (state == u"53100")
        return DatabaseError(
            Kind::Full, QStringLiteral("Диск сервера баз данных заполнен; ничего не изменено"));
    if (state.startsWith(u"08") || state.startsWith(u"57P"))
        return lostError();
    return DatabaseError(QStringLiteral("Сервер баз данных сообщил об ошибке: %1")
                             .arg(detail.isEmpty() ? state : detail));
}

Connection::Connection(const QString& conninfo) : conn_(connectVerbose(conninfo.toUtf8())) {
    if (PQstatus(conn_.get()) != CONNECTION_OK)
        throw connectError(conn_.get());
    PQsetErrorVerbosity(conn_.get(), PQERRORS_DEFAULT);
    PQsetClientEncoding(conn_.get(), "UTF8");
}

namespace {

// How many statements one connection keeps prepared; beyond them a statement
// is parsed each time it is sent.
constexpr int maxPrepared = 512;

bool succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

} // namespace

void Connection::fail(const PGresult* result, const QString& statement) {
    if (broken() || !result || !PQresultErrorField(result, PG_DIAG_SQLSTATE)) {
        lost_ = true; // libpq's own error: the connection ended under it
        throw lostError();
    }
    throw describe(result, statement);
}

// Sent in one pipeline: the statements before, the preparation of the
// statement when it is new, the statement, and a sync. The answers come in
// that order; after the first failure the server skips the rest (aborted)
// up to the sync. The statement's answer is returned only once the sync's
// has come: a statement on its own is committed by then.
Result Connection::exec(const QString& statement, const Params& params, const QStringList& before) {
    PGconn* c = conn_.get();
    if (broken())
        throw lostError();
    if (!PQenterPipelineMode(c))
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(c)).trimmed());
    QStringList texts; // the statement each answer is for
    bool sent = true;
    for (const QString& b : before) {
        sent = sent && PQsendQueryParams(c, b.toUtf8().constData(), 0, nullptr, nullptr, nullptr,
                                         nullptr, 0);
        texts << b;
    }
    const QByteArray utf8 = statement.toUtf8();
    QByteArray name = prepared_.value(utf8);
    int preparing = -1; // the answer of the preparation
    if (name.isEmpty() && prepared_.size() < maxPrepared) {
        name = "r" + QByteArray::number(++serial_);
        sent = sent && PQsendPrepare(c, name.constData(), utf8.constData(), 0, nullptr);
        preparing = int(texts.size());
        texts << statement;
    }
    const std::vector<const char*> values = params.pointers();
    sent = sent && (name.isEmpty() ? PQsendQueryParams(c, utf8.constData(), params.count(), nullptr,
                                                       values.data(), nullptr, nullptr, 0)
                                   : PQsendQueryPrepared(c, name.constData(), params.count(),
                                                         values.data(), nullptr, nullptr, 0));
    texts << statement;
    sent = sent && PQpipelineSync(c);

    Result answer, failure;
    QString failed;
    for (qsizetype i = 0; sent && i < texts.size() && !broken(); ++i) {
        Result r(PQgetResult(c));
        if (!r) {
            lost_ = lost_ || broken();
            break;
        }
        if (succeeded(r.get())) {
            if (i == preparing)
                prepared_.insert(utf8, name);
        } else if (PQresultStatus(r.get()) != PGRES_PIPELINE_ABORTED && !failure) {
            failure = std::move(r);
            failed = texts[i];
        }
        if (i == texts.size() - 1 && !failure)
            answer = std::move(r);
        // Each statement's answers end with a null.
        for (int extra = 0; extra < 4 && !broken(); ++extra) {
            PGresult* more = PQgetResult(c);
            if (!more)
                break;
            PQclear(more);
        }
    }
    if (sent && !broken()) {
        const Result sync(PQgetResult(c));
        if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) {
            if (!failure && sync && PQresultErrorField(sync.get(), PG_DIAG_SQLSTATE)) {
                // Refused at the end (the commit of a statement on its own):
                // the sync's own answer follows.
                for (int extra = 0; extra < 4 && !broken(); ++extra) {
                    const Result more(PQgetResult(c));
                    if (!more || PQresultStatus(more.get()) == PGRES_PIPELINE_SYNC)
                        break;
                }
                if (broken() || !PQexitPipelineMode(c))
                    lost_ = true;
                fail(sync.get(), statement);
            }
            lost_ = true;
        }
    }
    // A connection left in a pipeline with answers unread is of no more use.
    if (!broken() && !PQexitPipelineMode(c))
        lost_ = true;
    if (!sent) {
        lost_ = lost_ || broken();
        if (broken())
            throw lostError();
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(c)).trimmed());
    }
    if (failure) {
        // A statement the server no longer knows, or whose plan no longer fits
        // the table, is prepared anew the next time.
        const QString state =
            QString::fromLatin1(PQresultErrorField(failure.get(), PG_DIAG_SQLSTATE));
        if (state == u"26000" || state == u"0A000")
            prepared_.remove(utf8);
        fail(failure.get(), failed);
    }
    if (broken() || !answer)
        fail(nullptr, statement);
    return answer;
}

void Connection::forgetPrepared() {
    prepared_.clear();
}

bool Connection::reset() {
    lost_ = false;
    forgetPrepared();
    PQreset(conn_.get());
    if (broken())
        return false;
    PQsetClientEncoding(conn_.get(), "UTF8");
    return true;
}

namespace {
Connection::Step stepOf(PostgresPollingStatusType status) {
    switch (status) {
    case PGRES_POLLING_READING:
        return Connection::Step::Reading;
    case PGRES_POLLING_WRITING:
        return Connection::Step::Writing;
    case PGRES_POLLING_OK:
        return Connection::Step::Done;
    default:
        return Connection::Step::Failed;
    }
}
} // namespace

Connection::Step Connection::resetStart() {
    lost_ = false;
    forgetPrepared();
    return PQresetStart(conn_.get()) ? Step::Writing : Step::Failed;
}

Connection::Step Connection::resetStep() {
    const Step step = stepOf(PQresetPoll(conn_.get()));
    if (step == Step::Done)
        PQsetClientEncoding(conn_.get(), "UTF8");
    return step;
}

QString Connection::user() const {
    return who(conn_.get());
}

QString Connection::database() const {
    return QString::fromUtf8(PQdb(conn_.get()));
}

QString Connection::whereabouts() const {
    const QString host = QString::fromUtf8(PQhost(conn_.get()));
    const QString port = QString::fromUtf8(PQport(conn_.get()));
    return QStringLiteral("сервер %1:%2, база %3, пользователь %4")
        .arg(host, port, database(), user());
}

QString Connection::version() const {
    const int v = PQserverVersion(conn_.get()); // 150004
    return QStringLiteral("PostgreSQL %1.%2").arg(v / 10000).arg(v % 10000);
}

} // namespace pg
