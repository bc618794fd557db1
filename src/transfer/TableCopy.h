#pragma once

#include "transfer/TableSet.h"

#include <QString>
#include <QStringList>
#include <vector>

// The catalogue copied whole from one place to another, engine to engine:
// onto a server from the table files, or from the tables in use into a
// folder of files. The target holds no rows yet (a target that does is
// refused and left as it was); every row goes in one transaction over the
// target tables, ingredient rows and menu lines in the order they were
// added. The organisation's details alone may be there already (put there by
// a workstation started on the empty database): the source's take their
// place, and where the source has none they stay. The rows are taken as
// they are stored (names that differ only in letter case included); the
// derived keys are the target store's to write.
namespace transfer {

struct TableCount {
    QString title;     // in the user's words
    qint64 source = 0; // rows read
    qint64 target = 0; // rows the target holds after the copy
};

// Copies, then counts the target's rows. Throws a DatabaseError with the
// reason (in Russian, or the store's own text) when nothing was copied, and
// when the target's counts differ from the source's after the copy.
std::vector<TableCount> copyTables(const Place& from, const Place& to);

// Makes the folder a copy into files goes to, and the folders above it;
// refuses (kind ReadOnly, naming the folder) when it cannot be made.
void makeFolder(const QString& dir);

// The counts, one line per table: "продукты: 12".
QStringList countLines(const std::vector<TableCount>& counts);

} // namespace transfer
