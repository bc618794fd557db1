#pragma once

#include "dishmenu/ShoppingList.h"

#include "Measure.h"
#include "estimate/Money.h"
#include "sqlite/Connection.h"

#include <QHash>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The menu of dishes at scale: dishes of their own added to the tables, and
// the shopping list over them worked out with plain SQLite statements.
namespace menubench {

// The name of the menu's dish `d`.
inline QString menuDish(int d) {
    return QStringLiteral("Меню %1").arg(d);
}
// The product of the catalogue (by its place in the table's stored order, of
// `products`) that row `r` of the menu's dish `d` names.
inline qsizetype menuProduct(int d, int r, qsizetype products) {
    return (d * 31 + r * 97) % products;
}

// Adds `dishes` dishes "Меню N" of `rows` ingredient rows each, every product
// a different one of the catalogue's; returns their names.
QStringList addDishes(const QString& tablesDir, int dishes, int rows);

// A dish's ingredient row: its product (folded) and quantity for the persons.
struct Row {
    QString folded;
    double quantity;
};
// The products found, by folded name.
struct Product {
    QString name, unit;
    estimate::Ticks price;
};
using Products = QHash<QString, Product>;
// Keeps a product found, the first in name order of those of one folded name.
void keepFirst(Products& found, const QString& name, const QString& unit, double price);
// The shopping list over the dishes' rows, summed per product (a dish stops at
// its first row whose product is missing), shown in `box` when given.
QStringList report(const std::vector<std::vector<Row>>& dishes, const Products& found,
                   QPlainTextEdit* box);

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
measure::Stats openMenu(menu::Tables tables, const QString& tablesDir, int reps);
measure::Stats openMenuFloor(const QString& tablesDir, int reps);
// The floor's window: the names `names` reads, in a stock combo box on a plain
// window of the menu's size, until painted.
measure::Stats namesWindowFloor(int reps, const std::function<QStringList()>& names);

} // namespace menubench
