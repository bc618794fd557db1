// A dish's name where it stands outside its own row: the lines of the menu of
// dishes, and ingredient rows shared by two dishes whose names differ only in
// letter case (a pair stored before such names were refused: the rows of a
// dish are matched with letter case ignored, so both show the same rows).
#include "FoodMain/FoodMain.h"
#include "costing/CostingTables.h"
#include "errors/DatabaseError.h"
#include "kitchen/Definitions.h"
#include "menutable/MenuTable.h"

namespace {
using kitchen::dish::Name;
using kitchen::recipe::Dish;
} // namespace

// The menu's lines change in the dishes' transactions: the file is attached
// to the dishes' connection. A missing file is made when the menu is first
// opened (its window opens this same table then); one that cannot be opened
// is the menu window's to report.
void TMainForm::openMenuLines() {
    Table& menu = tables_->MenuTbl;
    menu::defineTable(menu, TablesDir); // kept by the window's engine (DefineTables)
    menu.shareTransactionsOf(&DishesTbl);
    if (menu.toBeMade())
        return;
    try {
        menu.open();
    } catch (const DatabaseError&) {
    }
}

// Tables another workstation made after this one opened its own (the menu's
// lines, the costing cards) are opened when their first rows are heard of,
// and before a dish's delete is asked: a dish renamed or deleted here then
// takes their rows along too.
void TMainForm::openLateTables() {
    if (refused() || !onServer())
        return;
    if (!tables_->MenuTbl.isOpen())
        openMenuLines();
    openCostingTables(); // those not open yet
    openRequisites();
}

bool TMainForm::rowsShared(const QString& dish) {
    if (dish.isEmpty() || !DishesTbl.caseTwin(Name, dish, Value(dish)))
        return false;
    return RecipesTbl.caseTwin(Dish, dish).has_value();
}

// Called after the dish was stored under its new name: the dish named like
// the old one apart from letter case is another dish.
void TMainForm::refuseSharedRename(const QString& oldName, const QString& newName) {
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

void TMainForm::renameMenuLines(const QString& oldName, const QString& newName) {
    Table& menu = tables_->MenuTbl;
    if (menu.isOpen())
        menu.updateExactly(menu::line::Dish, Value(oldName), menu::line::Dish, Value(newName));
}

void TMainForm::removeMenuLines(const QString& dish) {
    Table& menu = tables_->MenuTbl;
    if (menu.isOpen() && !dish.isEmpty())
        menu.removeExactly(menu::line::Dish, Value(dish));
}

// What deleting the current dish takes besides its row, for the delete question.
QString TMainForm::dishDeleteNote() {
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
        Table& menu = tables_->MenuTbl;
        if (menu.isOpen() && menu.holds(menu::line::Dish, Value(dish)))
            notes << QStringLiteral("Блюдо стоит в меню блюд; его строки в меню будут удалены.");
        Table& calculations = tables_->CalculationsTbl;
        if (calculations.isOpen() && calculations.holds(costing::calc::Dish, Value(dish)))
            notes << QStringLiteral("У блюда есть утверждённые калькуляции; его калькуляционная "
                                    "карточка будет удалена.");
    } catch (const DatabaseError&) {
        // The question is asked all the same; the delete says what fails.
    }
    return notes.join(u'\n');
}
