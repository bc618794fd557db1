/*
 * Asks the user for a file to open or save and keeps one folder per kind of file in the program's
 * settings. The folder goes round in a circle: folderOf reads it to start a dialog, and
 * rememberFolder writes it back once a path was chosen, so a cancelled dialog changes nothing.
 * askAndSave builds on askSave, which uses both.
 */
#include "filedialogs/FileDialogs.h"

#include "settings/Settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace filedialogs {

namespace {

QString key(Kind kind) {
    switch (kind) {
    case Kind::Import:
        return QStringLiteral("folders/import");
    case Kind::Export:
        return QStringLiteral("folders/export");
    case Kind::Pdf:
        return QStringLiteral("folders/pdf");
    case Kind::Csv:
        return QStringLiteral("folders/csv");
    }
    return {};
}

QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

QString folderOf(Kind kind) {
    const QString remembered = ProgramSettings().value(key(kind)).toString();
    // A remembered folder that no longer exists gives way to the documents folder for now; the
    // setting itself is left as it was, so the folder is used again once it is back.
    return !remembered.isEmpty() && QDir(remembered).exists() ? remembered : documentsFolder();
}

void rememberFolder(Kind kind, const QString& filePath) {
    ProgramSettings().setValue(key(kind), QFileInfo(filePath).absolutePath());
}

QString askOpen(QWidget* parent, Kind kind, const QString& title, const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(parent, title, folderOf(kind), filter);
    if (!path.isEmpty())
        rememberFolder(kind, path);
    return path;
}

QString askSave(QWidget* parent, Kind kind, const QString& title, const QString& fileName,
                const QString& filter, const QString& suffix) {
    QString path = QFileDialog::getSaveFileName(parent, title,
                                                QDir(folderOf(kind)).filePath(fileName), filter);
    if (path.isEmpty())
        return path;
    // With ".csv", "меню" becomes "меню.csv" while "меню.CSV" stays as typed.
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    rememberFolder(kind, path);
    return path;
}

QString askAndSave(QWidget* parent, Kind kind, const QString& title, const QString& fileName,
                   const QString& filter, const QString& suffix,
                   const std::function<bool(const QString& path)>& save) {
    const QString path = askSave(parent, kind, title, fileName, filter, suffix);
    // askSave has stored the folder by now, so it stays remembered even when save fails.
    return !path.isEmpty() && save(path) ? path : QString();
}

Kind printoutKind(const QString& suffix) {
    return suffix.compare(QStringLiteral(".pdf"), Qt::CaseInsensitive) == 0 ? Kind::Pdf : Kind::Csv;
}

} // namespace filedialogs
