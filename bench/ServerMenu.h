#pragma once

#include "Rows.h"

#include <QList>
#include <QString>

class Table;

// The menu of dishes with the tables on the server, as the table files' rows
// measure it, each against plain libpq statements (PgFloor): the window
// opened with every dish in its list, and the shopping list of a menu of 100
// dishes of 50 rows each (the dishes added to the database first).
namespace servermenu {

// The window's three tables, open; the menu's own table is kept on their
// engine and in their transactions, as the program keeps it.
QList<Result> rows(const QString& conninfo, Table& products, Table& dishes, Table& recipes,
                   int reps, bool floors);

} // namespace servermenu
