#pragma once

#include <QString>

// The copies the program makes without a window, from the command line.
// Each prints the counts on the standard output and returns 0, or prints the
// reason on the standard error and returns 1.
namespace commands {

// The table files of `tablesDir` into the empty database of the server.
int copyToServer(const QString& tablesDir, const QString& conninfo);
// The tables of the server into `dir`, a new or empty folder of table files.
int copyFromServer(const QString& conninfo, const QString& dir);

} // namespace commands
