#pragma once

#include "Measure.h"
#include "store/Connection.h"

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

// The menu of dishes at scale: dishes of their own added to the tables, and
// the shopping list over them worked out with plain SQLite statements.
namespace menubench {

// Adds `dishes` dishes "Меню N" of `rows` ingredient rows each, every product
// a different one of the catalogue's; returns their names.
QStringList addDishes(const QString& tablesDir, int dishes, int rows);

// The floor: each dish's portions and rows, the products they name looked up
// in one statement (letter case ignored, the first in name order), the list
// summed per product, shown in a text box.
class Floor {
public:
    explicit Floor(const QString& tablesDir);
    QStringList shoppingList(const QStringList& menu, int persons, QPlainTextEdit* box);

private:
    sql::Connection products_, dishes_, recipes_;
};

// Opening the menu of dishes, until its window has painted: the program's
// window, and the floor's: the dish names read with one statement into a
// stock combo box on a plain window, shown.
measure::Stats openMenu(const QString& tablesDir, int reps);
measure::Stats openMenuFloor(const QString& tablesDir, int reps);

} // namespace menubench
