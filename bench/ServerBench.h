#pragma once

#include "Rows.h"

#include <QList>
#include <QString>

struct DatasetSize;

// The rows the table layer serves, with the three tables on the server
// engine, each against plain libpq statements (PgFloor): the tables opened
// and shown, a dish and a category switched, the estimate, a row stored, a
// dish deleted and renamed with its ingredient rows, the lookup's list,
// type-ahead in it, a walk down the products grid, and the menu of dishes
// (ServerMenu). The window's controls
// are the main window's own (its form, its grids and lookup), bound to the
// tables as the main window binds them, with the handlers that keep the
// dishes and their ingredient rows in step.
namespace serverbench {

// `conninfo`: the database already loaded with the size's catalogue.
// `floors`: whether the floors are measured too.
QList<Result> run(const QString& conninfo, const DatasetSize& size, bool floors);

} // namespace serverbench
