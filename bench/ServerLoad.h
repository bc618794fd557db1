#pragma once

#include <QStringList>
#include <vector>

// The benchmark's catalogues on a PostgreSQL server: a fresh database per
// size, its three tables made through the program's server engine, then
// filled with COPY from the generated table files, the derived key columns
// computed by the program's own functions (caseFold, sortKey), so that the
// rows are what the program itself would have written.
namespace serverload {

// The connection string of database `db` on the server of `conninfo`.
QString databaseConninfo(const QString& conninfo, const QString& db);
// The database the size's tables are kept in on the server.
QString databaseName(const QString& size);
// Drops and makes `db`, makes the tables, copies the rows of the table files
// under `tablesDir` into them and checks the counts; qFatal on any failure.
void load(const QString& conninfo, const QString& db, const QString& tablesDir);
// Makes `to` anew as a copy of the loaded database `from` (no one connected to it).
void copyDatabase(const QString& conninfo, const QString& from, const QString& to);
// Appends `rows` (each its fields' values as text in the table's order; empty
// for null) to `table` of the loaded database of `conninfo`, with the derived
// keys, in one transaction; qFatal on any failure.
void append(const QString& conninfo, const QString& table, const std::vector<QStringList>& rows);

} // namespace serverload
