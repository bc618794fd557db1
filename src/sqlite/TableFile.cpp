#include "sqlite/TableFile.h"

#include "errors/DatabaseError.h"
#include "sqlite/Connection.h"
#include "sqlite/SqliteSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tablefile {

namespace {

using Kind = DatabaseError::Kind;

const QByteArray sqliteHeader("SQLite format 3\0", 16);

enum class Entry { Missing, File, Other };

// What stands at a path, without following a link.
Entry entryAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Entry::Missing : Entry::Other;
    return S_ISREG(st.st_mode) ? Entry::File : Entry::Other;
}

// A file we did not write is trusted only after its header and a quick check.
// Opened without following links and without waiting on a pipe.
void checkFile(const QString& fileName) {
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw DatabaseError(Kind::IO, QStringLiteral("Файл таблицы не читается (%1)")
                                          .arg(QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    char header[20] = {};
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = plain ? ::read(fd, header, sizeof header) : -1;
    ::close(fd);
    if (!plain)
        throw DatabaseError(Kind::Damaged, QStringLiteral("Это не обычный файл"));
    if (n != ssize_t(sizeof header) || QByteArray(header, 16) != sqliteHeader)
        throw DatabaseError(Kind::Damaged,
                            QStringLiteral("Файл не является таблицей этой программы"));
    // Bytes 18 and 19: the file's read and write versions; 2 is a write-ahead
    // log, which the program never makes (and would have to make files for).
    if (header[18] != 1 || header[19] != 1)
        throw DatabaseError(Kind::Damaged,
                            QStringLiteral("Файл не является таблицей этой программы (журнал "
                                           "упреждающей записи)"));
}

// A journal beside the table is SQLite's own (an interrupted change, which
// opening rolls back) or nothing at all; anything else there is not ours to
// delete or play back, and the table stays closed.
void checkJournal(const QString& fileName) {
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    const QString journal = fileName + QStringLiteral("-journal");
    const auto refuse = [&] {
        throw DatabaseError(Kind::Damaged,
                            QStringLiteral("Рядом с таблицей лежит чужой файл «%1»; таблица и "
                                           "этот файл оставлены как есть")
                                .arg(QDir::toNativeSeparators(journal)));
    };
    switch (entryAt(journal)) {
    case Entry::Missing:
        return;
    case Entry::Other:
        refuse();
        break;
    case Entry::File: {
        QFile f(journal);
        if (!f.open(QIODevice::ReadOnly))
            refuse();
        const QByteArray head = f.read(magic.size());
        if (!head.isEmpty() && head != magic && head.at(0) != 0)
            refuse();
        break;
    }
    }
    if (entryAt(fileName + QStringLiteral("-wal")) != Entry::Missing)
        throw DatabaseError(Kind::Damaged,
                            QStringLiteral("Рядом с таблицей лежит чужой файл «%1»; таблица и "
                                           "этот файл оставлены как есть")
                                .arg(QDir::toNativeSeparators(fileName + QStringLiteral("-wal"))));
}

void syncFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Renames `from` to `to`; never replaces an entry at `to` unless `replace`.
bool renameInto(const QString& from, const QString& to, bool replace) {
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (replace)
        return ::rename(f.constData(), t.constData()) == 0;
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a hard link fails as well when `to` exists.
    if (::link(f.constData(), t.constData()) != 0)
        return false;
    ::unlink(f.constData());
    return true;
}

// Removes a plain file the program made (a half-made table of an interrupted
// start); anything else at that name is left alone and refused.
void removeOwnLeftover(const QString& path) {
    switch (entryAt(path)) {
    case Entry::Missing:
        return;
    case Entry::File:
        if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
            return;
        [[fallthrough]];
    case Entry::Other:
        throw DatabaseError(
            Kind::IO, QStringLiteral("Не удалось убрать «%1»").arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace

void quickCheck(sql::Connection& conn, const QString& schemaName) {
    sql::Statement st(conn, QStringLiteral("SELECT quick_check FROM %1.pragma_quick_check")
                                .arg(sql::quoted(schemaName)));
    const bool ok = st.step() && st.text(0) == u"ok";
    // The check read every page of the file into the connection's cache,
    // pages the views will mostly never ask for: let them go at once.
    st.reset();
    sqlite3_db_release_memory(conn.handle());
    if (!ok)
        throw DatabaseError(Kind::Damaged, QStringLiteral("Файл таблицы повреждён"));
}

bool exists(const QString& file) {
    return entryAt(file) != Entry::Missing;
}

bool neverFinished(const QString& file) {
    if (entryAt(file) != Entry::File)
        return false;
    // A journal beside the file may hold its data: then it is not empty.
    for (const char* suffix : {"-journal", "-wal"})
        if (entryAt(file + QLatin1String(suffix)) != Entry::Missing)
            return false;
    if (QFileInfo(file).size() == 0)
        return true;
    try {
        checkFile(file);
        sql::Connection conn(file, sql::Connection::Mode::ReadOnly);
        sql::Statement st(conn, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        return st.step() && st.int64(0) == 0;
    } catch (const DatabaseError&) {
        return false;
    }
}

void checkBeforeOpening(const QString& file) {
    switch (entryAt(file)) {
    case Entry::Missing:
        throw DatabaseError(
            QStringLiteral("Таблица не существует: %1").arg(QDir::toNativeSeparators(file)));
    case Entry::Other:
        throw DatabaseError(Kind::Damaged,
                            QStringLiteral("«%1» — не обычный файл; он оставлен как есть")
                                .arg(QDir::toNativeSeparators(file)));
    case Entry::File:
        break;
    }
    checkFile(file);
    checkJournal(file);
}

void create(const QString& file, const QString& table, const std::vector<FieldDef>& fields,
            const std::vector<IndexDef>& indexes, bool replace) {
    // Built aside, then renamed into place: a crash leaves no table or a whole one.
    const QString aside = file + QStringLiteral(".new");
    removeOwnLeftover(aside + QStringLiteral("-journal"));
    removeOwnLeftover(aside);
    try {
        sql::Connection conn(aside, sql::Connection::Mode::Create);
        conn.exec("PRAGMA synchronous = EXTRA");
        schema::create(conn, table, fields, indexes);
    } catch (...) {
        QFile::remove(aside); // only ever a file this call made
        throw;
    }
    if (!renameInto(aside, file, replace)) {
        const int err = errno;
        QFile::remove(aside);
        throw DatabaseError(Kind::IO, QStringLiteral("Не удалось создать таблицу (%1)")
                                          .arg(QString::fromLocal8Bit(std::strerror(err))));
    }
    syncFolder(file);
}

} // namespace tablefile
