/*
 * Tells whether a table file still looks as it did when record() last noted it. record() saves the
 * result of stateOf() under the file's name in an INI file of the same folder, and
 * unchangedSinceCheck() compares it with a fresh one. An unreadable file or a missing or malformed
 * record counts as changed.
 */
#include "sqlite/CheckRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace checkrecord {

namespace {

QString recordsOf(const QString& file) {
    return QFileInfo(file).dir().filePath(QStringLiteral(".recipes-checked"));
}

QString keyOf(const QString& file) {
    return QFileInfo(file).fileName();
}

} // namespace

std::optional<FileState> stateOf(const QString& file) {
    // O_NOFOLLOW refuses a symbolic link; O_NONBLOCK keeps open() from waiting on a pipe, which
    // S_ISREG then rejects.
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    unsigned char counter[4] = {};
    // A file shorter than 28 bytes has no whole counter and so no state.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    ::pread(fd, counter, sizeof counter, 24) == sizeof counter;
    ::close(fd);
    if (!ok)
        return std::nullopt;
    FileState s;
    s.size = st.st_size;
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // The counter is stored big-endian: bytes 0, 0, 1, 2 give 258.
    s.changeCounter = quint32(counter[0]) << 24 | quint32(counter[1]) << 16 |
                      quint32(counter[2]) << 8 | quint32(counter[3]);
    return s;
}

bool unchangedSinceCheck(const QString& file) {
    const auto now = stateOf(file);
    if (!now)
        return false;
    QSettings records(recordsOf(file), QSettings::IniFormat);
    const QStringList saved = records.value(keyOf(file)).toStringList();
    if (saved.size() != 3)
        return false;
    FileState was;
    was.size = saved[0].toLongLong();
    was.modifiedNs = saved[1].toLongLong();
    was.changeCounter = saved[2].toUInt();
    return was == *now;
}

void record(const QString& file) {
    const auto now = stateOf(file);
    if (!now)
        return;
    QSettings records(recordsOf(file), QSettings::IniFormat);
    records.setValue(keyOf(file),
                     QStringList{QString::number(now->size), QString::number(now->modifiedNs),
                                 QString::number(now->changeCounter)});
    records.sync();
}

} // namespace checkrecord
