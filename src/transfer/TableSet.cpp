/*
 * Builds eight table objects in one fixed order and gives each its engine, path, fields and
 * indexes, leaving them closed. A table's index is its identity: 0–3 are the kitchen's, 4–6 the
 * costing cards', 7 the organisation's details. The constructor and the title lookup both split
 * the index by these ranges, so a change of order has to be made in both.
 */
#include "transfer/TableSet.h"

#include "costing/CostingTables.h"
#include "costing/Requisites.h"
#include "kitchen/Definitions.h"
#include "menutable/MenuTable.h"

namespace transfer {

namespace {
constexpr int kitchenTables = 4; // then the costing cards' (costing/CostingTables.h)
const std::array<QString, kitchenTables> names{QStringLiteral("Products"), QStringLiteral("Dishes"),
                                               QStringLiteral("Recipes"), QStringLiteral("Menu")};
// With three costing tables this is 4 + 3 + 1 = 8; a table added there stops the build here until
// the set's size follows.
static_assert(TableSet::size == kitchenTables + costing::tableCount + 1);
static_assert(TableSet::requisites == kitchenTables + costing::tableCount);
} // namespace

TableSet::TableSet(const Place& place, const QString& prefix) {
    for (int i = 0; i < size; ++i) {
        // Index 5, for example, takes the name of costing table 5 - 4 = 1.
        auto t = std::make_unique<Table>(prefix + (i < kitchenTables ? names.at(size_t(i))
                                                   : i == requisites
                                                       ? costing::requisitesTableName()
                                                       : costing::tableName(i - kitchenTables)));
        // The engine stays the caller's; the set only passes on a reference to it.
        if (place.engine)
            t->setEngine(*place.engine);
        t->setDefinedFieldsRequired(true);
        tables_.at(size_t(i)) = std::move(t);
    }
    Table& products = table(0);
    products.setTablePath(place.dir + QStringLiteral("/Products"));
    products.fieldDefs() = kitchen::productFields();
    products.indexDefs() = kitchen::productIndexes();
    Table& dishes = table(1);
    dishes.setTablePath(place.dir + QStringLiteral("/Dishes"));
    dishes.fieldDefs() = kitchen::dishFields();
    dishes.indexDefs() = kitchen::dishIndexes();
    Table& recipes = table(2);
    recipes.setTablePath(place.dir + QStringLiteral("/Recipes"));
    recipes.fieldDefs() = kitchen::recipeFields();
    recipes.indexDefs() = kitchen::recipeIndexes();
    menu::defineTable(table(3), place.dir);
    for (int i = 0; i < costing::tableCount; ++i)
        costing::defineTable(i, table(kitchenTables + i), place.dir);
    costing::defineRequisitesTable(table(requisites), place.dir);
}

QString TableSet::title(int i) {
    // Tested before the costing range, which would also catch it: 7 - 4 = 3 is past the last
    // costing index, 2.
    if (i == requisites)
        return costing::requisitesTableTitle();
    if (i >= kitchenTables)
        return costing::tableTitle(i - kitchenTables);
    static const std::array<QString, kitchenTables> titles{
        QStringLiteral("продукты"), QStringLiteral("блюда"), QStringLiteral("строки ингредиентов"),
        QStringLiteral("строки меню блюд")};
    // A negative index wraps to a huge size_t, so at() throws instead of reading outside the
    // array.
    return titles.at(size_t(i));
}

} // namespace transfer
