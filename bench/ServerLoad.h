#pragma once

#include <QString>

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

} // namespace serverload
