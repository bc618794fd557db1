#include "transfer/TableSet.h"

#include "dishmenu/MenuTable.h"
#include "kitchen/Definitions.h"

namespace transfer {

namespace {
const std::array<QString, TableSet::size> names{QStringLiteral("Products"),
                                                QStringLiteral("Dishes"), QStringLiteral("Recipes"),
                                                QStringLiteral("Menu")};
} // namespace

TableSet::TableSet(const Place& place, const QString& prefix) {
    for (int i = 0; i < size; ++i) {
        auto t = std::make_unique<Table>(prefix + names.at(size_t(i)));
        t->setEngine(place.engine ? *place.engine : fileEngine());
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
}

QString TableSet::title(int i) {
    static const std::array<QString, size> titles{
        QStringLiteral("продукты"), QStringLiteral("блюда"), QStringLiteral("строки ингредиентов"),
        QStringLiteral("строки меню блюд")};
    return titles.at(size_t(i));
}

} // namespace transfer
