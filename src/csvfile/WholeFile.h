#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

// Writes the whole file or nothing, as every file of the program is written:
// what `fill` writes to `out` goes into a file set aside, every write
// checked, which takes the place of `path` only when all of it was written
// and committed; else nothing is left of it. False with the reason in *error.
namespace csvfile {

bool writeWhole(const QString& path, const std::function<void(QIODevice& out)>& fill,
                QString* error);
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error);

} // namespace csvfile
