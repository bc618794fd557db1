#pragma once

#include <QString>
#include <functional>

class QWidget;

// The program's file dialogs. Each kind opens in the folder last used for
// it, at first in the user's documents folder (home when there is none).
namespace filedialogs {

enum class Kind { Import, Export, Pdf, Csv };

QString folderOf(Kind kind);
void rememberFolder(Kind kind, const QString& filePath);

// The file to read; empty when the cook cancelled.
QString askOpen(QWidget* parent, Kind kind, const QString& title, const QString& filter);

// The file to write, proposed as fileName in the kind's folder, ending in
// suffix (added when the cook typed none); empty when the cook cancelled.
QString askSave(QWidget* parent, Kind kind, const QString& title, const QString& fileName,
                const QString& filter, const QString& suffix);

// The file to write asked for as askSave does, then handed to `save`, which
// writes it and tells the cook itself what went wrong. The path saved;
// empty when the cook cancelled or `save` failed.
QString askAndSave(QWidget* parent, Kind kind, const QString& title, const QString& fileName,
                   const QString& filter, const QString& suffix,
                   const std::function<bool(const QString& path)>& save);

// The kind of a printout's file (an estimate, the menu, a card) by its
// suffix: PDF for ".pdf", else CSV.
Kind printoutKind(const QString& suffix);

} // namespace filedialogs
