/*
 * Loads a products file into memory and hands its bytes to planImport, refusing unsuitable paths
 * before opening them. Progress and cancelling go through the shared atomics of ImportWork: first
 * counted in pieces of the file, then in records of the table. Failures and a stop come back in
 * the returned plan, as its error or its stopped flag.
 */
#include "csvimport/FileImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace catalog {

QString refusedBeforeReading(const QString& path) {
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists())
        return QStringLiteral("Файла %1 нет").arg(shown);
    if (!info.isFile())
        return QStringLiteral("%1 — не обычный файл (папка, устройство или канал): такой не "
                              "импортируется")
            .arg(shown);
    // A file of exactly 67108864 bytes still passes.
    if (info.size() > maxImportBytes) {
        // Bytes, not rounded units: a file one byte past the limit must not
        // read as the limit itself.
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        // All values go into one arg() call, so a "%2" inside the file's name is not taken for a
        // placeholder.
        return QStringLiteral("Файл %1 слишком велик для каталога продуктов: в нём %2 байт, а "
                              "импорт берёт файлы не больше %3 МиБ (%4 байт)")
            .arg(shown, russian.toString(info.size()),
                 russian.toString(maxImportBytes / (1024 * 1024)),
                 russian.toString(maxImportBytes));
    }
    return {};
}

ImportPlan planFile(const QString& path, const std::vector<StoredProduct>& stored,
                    const ImportRules& rules, ImportWork& work) {
    ImportPlan plan;
    // Comes before open(), since opening a pipe may block until something writes to it.
    if (const QString why = refusedBeforeReading(path); !why.isEmpty()) {
        plan.error = why;
        return plan;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        plan.error = QStringLiteral("Не удалось прочитать файл %1: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return plan;
    }
    // Read in pieces, never past the limit (the file may have grown since
    // it was looked at), giving up when asked.
    constexpr qint64 piece = 1 << 20;
    const qint64 size = std::min(file.size(), maxImportBytes);
    // Rounded up: 2.5 MiB makes 3 pieces. The cap on size keeps this at 64 or less.
    work.total = int((size + piece - 1) / piece);
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    while (!file.atEnd()) {
        if (work.cancelled) {
            plan.stopped = true;
            return plan;
        }
        const QByteArray got = file.read(piece);
        // An empty read may mean the end or a failure; error() tells them apart.
        if (got.isEmpty() && file.error() != QFileDevice::NoError) {
            plan.error = QStringLiteral("Не удалось прочитать файл %1: %2")
                             .arg(QDir::toNativeSeparators(path), file.errorString());
            return plan;
        }
        bytes += got;
        // Checked after each piece, so the buffer passes the limit by one piece at most.
        if (bytes.size() > maxImportBytes) {
            // Looks at the file anew for the message with its present size; that is empty if the
            // file has shrunk again, hence the text below.
            plan.error = refusedBeforeReading(path);
            if (plan.error.isEmpty())
                plan.error = QStringLiteral("Файл %1 вырос во время чтения")
                                 .arg(QDir::toNativeSeparators(path));
            return plan;
        }
        ++work.done;
        if (got.isEmpty())
            break;
    }
    work.reading = false;
    work.done = 0;
    // The lambda turns a cancel into false, which makes planImport stop. Holding `work` by
    // reference is fine, as planImport calls it before returning.
    return planImport(bytes, stored, rules, [&work](int done, int total) {
        work.done = done;
        work.total = total;
        return !work.cancelled;
    });
}

} // namespace catalog
