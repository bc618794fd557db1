// A dish's name where it stands outside its own row: the lines of the menu of
// dishes, and ingredient rows shared by two dishes whose names differ only in
// letter case (a pair stored before such names were refused: the rows of a
// dish are matched with letter case ignored, so both show the same rows).
#include "catalogue/Catalogue.h"

#include "costing/CostingTables.h"
#include "errors/DatabaseError.h"
#include "kitchen/Definitions.h"
#include "menutable/MenuTable.h"

namespace {
using kitchen::dish::Name;
using kitchen::recipe::Dish;
} // namespace

bool Catalogue::rowsShared(const QString& dish) {
    if (dish.isEmpty() || !DishesTbl.caseTwin(Name, dish, Value(dish)))
        return false;
    return RecipesTbl.caseTwin(Dish, dish).has_value();
}

// Called after the dish was stored under its new name: the dish named like
// the old one apart from letter case is another dish.
void Catalogue::refuseSharedRename(const QString& oldName, const QString& newName) {
    const std::optional<QString> twin = DishesTbl.caseTwin(Name, oldName, Value(newName));
    if (!twin || !RecipesTbl.caseTwin(Dish, oldName))
        return;
    throw DatabaseError(
        DatabaseError::Kind::CaseTwin,
        QStringLiteral("Блюдо «%1» не переименовано: название блюда «%2» отличается от его "
                       "названия только регистром букв, и строки ингредиентов у них общие, их не "
                       "разделить. Удалите одно из двух блюд (строки останутся у другого), затем "
                       "переименуйте оставшееся")
            .arg(oldName, *twin));
}

void Catalogue::renameMenuLines(const QString& oldName, const QString& newName) {
    Table& menu = MenuTbl;
    if (menu.isOpen())
        menu.updateExactly(menu::line::Dish, Value(oldName), menu::line::Dish, Value(newName));
}

void Catalogue::removeMenuLines(const QString& dish) {
    Table& menu = MenuTbl;
    if (menu.isOpen() && !dish.isEmpty())
        menu.removeExactly(menu::line::Dish, Value(dish));
}

void Catalogue::renameCostingRows(const QString& oldName, const QString& newName) {
    for (Table* t : costingTables())
        if (t->isOpen())
            t->updateExactly(costing::dishcard::Dish, Value(oldName), costing::dishcard::Dish,
                             Value(newName));
}

void Catalogue::removeCostingRows(const QString& dish) {
    if (dish.isEmpty())
        return;
    for (Table* t : costingTables())
        if (t->isOpen())
            t->removeExactly(costing::dishcard::Dish, Value(dish));
}

QString Catalogue::storedDishName() {
    try {
        if (!DishesTbl.isOpen() || DishesTbl.isEmpty() || DishesTbl.state() == Table::State::Insert)
            return {};
        const Value stored = DishesTbl.storedValue(DishesTbl.fieldByName(Name).index());
        return stored.isNull() ? QString() : stored.asString();
    } catch (const DatabaseError&) {
        return {};
    }
}

// What deleting the current dish takes besides its row, for the delete question.
QString Catalogue::dishDeleteNote() {
    QStringList notes;
    try {
        openLateTables();
        if (DishesTbl.state() == Table::State::Insert || DishesTbl.isEmpty())
            return {};
        const Value stored = DishesTbl.storedValue(DishesTbl.fieldByName(Name).index());
        if (stored.isNull())
            return {};
        const QString dish = stored.asString();
        if (rowsShared(dish))
            notes << QStringLiteral("Строки ингредиентов останутся у блюда «%1»: его название "
                                    "отличается только регистром букв, и строки у них общие.")
                         .arg(*DishesTbl.caseTwin(Name, dish, Value(dish)));
        Table& menu = MenuTbl;
        if (menu.isOpen() && menu.holds(menu::line::Dish, Value(dish)))
            notes << QStringLiteral("Блюдо стоит в меню блюд; его строки в меню будут удалены.");
        Table& calculations = CalculationsTbl;
        if (calculations.isOpen() && calculations.holds(costing::calc::Dish, Value(dish)))
            notes << QStringLiteral("У блюда есть утверждённые калькуляции; его калькуляционная "
                                    "карточка будет удалена.");
    } catch (const DatabaseError&) {
        // The question is asked all the same; the delete says what fails.
    }
    return notes.join(u'\n');
}
