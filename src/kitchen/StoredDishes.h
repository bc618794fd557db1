#pragma once

#include "kitchen/DishLines.h"
#include "store/Table.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace kitchen {

// Some dishes as stored, with their ingredient rows and the products those
// name, each table read at once (Table::readMatching): a menu of a hundred
// dishes costs three reads, not one per row. Nothing moves in the tables,
// and what is pending in them is not seen. A dish is found by its name as
// the key has it (letter case counts), its ingredient rows as the
// ingredient view finds them (letter case ignored), its products by the
// product matching rule.
class StoredDishes {
public:
    StoredDishes(Table& dishes, Table& recipes, Table& products, const QStringList& dishNames);

    // The dish's lines for the persons: the same walk as every estimate's.
    WalkedDish walk(const QString& dish, std::int32_t persons, QChar decimal) const;

private:
    class Rows;

    int portionsField_ = -1;
    int nameField_ = -1, unitField_ = -1, priceField_ = -1, energyField_ = -1;
    QHash<QString, Row> dishes_;                          // by name
    QHash<QString, std::vector<Ingredient>> ingredients_; // by the dish's folded name
    QHash<QString, Row> products_;                        // by product key, the first in order
};

} // namespace kitchen
