// The current dish, its ingredient view and the ingredient rows kept in step
// with their dish.
#include "catalogue/Catalogue.h"

#include "catalogue/CatalogueQuestions.h"
#include "errors/DatabaseError.h"
#include "kitchen/Definitions.h"

namespace {
using kitchen::dish::Name;
using kitchen::recipe::Dish;
} // namespace

// Another dish became current: record its name and show its ingredients.
void Catalogue::DishesTblAfterScroll(Table&) {
    oldDishId_ = DishesTbl.currentRowId();
    try {
        OldDishName = currentDishText();
        oldNameUnread_ = false;
    } catch (const DatabaseError&) {
        // Not readable now: read again before the dish is stored (its
        // rename carries the rows under the name it had), and with the
        // ingredient view (FilterRecipes).
        OldDishName.clear();
        oldNameUnread_ = true;
    }
    FilterRecipes();
}

// The current dish's name as stored; empty when there is no current dish or
// it has no name yet (a dish being inserted). Throws when the row cannot be
// read.
QString Catalogue::currentDishText() {
    const int field = DishesTbl.fieldIndex(Name);
    if (!DishesTbl.isOpen() || field < 0)
        return {};
    const Value name = DishesTbl.value(field);
    return name.isNull() ? QString() : name.asString();
}

// The dish's name read at last, after it could not be read when the dish
// became current.
QString Catalogue::recoverDishName() {
    const QString name = currentDishText();
    if (oldNameUnread_) {
        OldDishName = name;
        oldNameUnread_ = false;
    }
    return name;
}

void Catalogue::FilterRecipes() {
    QString name;
    try {
        name = currentDishText();
    } catch (const DatabaseError& e) {
        // The dish cannot be read: its rows are not known either. The view
        // shows none (never another dish's), and reads them once the dish's
        // name can be read.
        RecipesTbl.loseFilter(e, [this] { return recoverDishName(); });
        throw;
    }
    try {
        RecipesTbl.setFilter(Dish, name);
    } catch (const DatabaseError& e) {
        // A pending ingredient row whose dish is gone was refused and dropped
        // (RecipesTblBeforePost): the view follows the current dish all the
        // same, and the cook is told once the move is over.
        if (e.kind() != DatabaseError::Kind::Conflict || RecipesTbl.state() != Table::State::Browse)
            throw;
        RecipesTbl.setFilter(Dish, name);
        tell(e.message());
    }
}

// Before another dish becomes current: a pending ingredient row is stored
// under the dish it was made for, or, when it cannot be, the dish stays
// current with it (the ingredient grid never shows one dish's rows under
// another).
void Catalogue::DishesTblBeforeScroll(Table&) {
    if (RecipesTbl.isOpen())
        RecipesTbl.checkBrowseMode();
}

// Before a dish is stored: a name that could not be read when it became
// current is read now, as stored, so that a rename carries its rows.
void Catalogue::DishesTblBeforePost(Table&) {
    if (!oldNameUnread_ || DishesTbl.state() != Table::State::Edit)
        return;
    const Value stored = DishesTbl.storedValue(DishesTbl.fieldByName(Name).index());
    OldDishName = stored.isNull() ? QString() : stored.asString();
    oldNameUnread_ = false;
}

// A new ingredient row belongs to the current dish, under the name the dish is
// stored with: a rename still being typed reaches the row when the dish is
// stored, as it reaches the dish's other rows; a dish not stored yet has no
// name to give.
void Catalogue::RecipesTblAfterInsert(Table&) {
    const Field name = DishesTbl.fieldByName(Name);
    RecipesTbl.fieldByName(Dish).setValue(DishesTbl.storedValue(name.index()));
}

// Before an ingredient row is stored, in the transaction that stores it: its
// dish must be stored, read from the dishes' table itself (not the view,
// which may not have heard yet of another workstation's delete) and held
// until the row is: a delete of the dish elsewhere either waits and then
// takes the row with it, or has gone first. Else nothing is stored, the row
// is dropped and the cook is told why.
void Catalogue::RecipesTblBeforePost(Table&) {
    const int field = RecipesTbl.fieldIndex(Dish);
    if (!DishesTbl.isOpen() || field < 0)
        return;
    const Value dish = RecipesTbl.value(field);
    if (dish.isNull())
        return;
    // An edit that leaves the row's dish as stored: the row guard decides.
    if (RecipesTbl.state() == Table::State::Edit && dish == RecipesTbl.storedValue(field))
        return;
    const QString name = dish.asString();
    if (DishesTbl.holdMatching(Name, dish, true))
        return;
    const Value product = RecipesTbl.value(RecipesTbl.fieldIndex(kitchen::recipe::Product));
    throw DatabaseError(
        DatabaseError::Kind::Conflict,
        QStringLiteral("Строка ингредиента%1 не сохранена: блюда «%2» больше нет, его удалили "
                       "или переименовали %3")
            .arg(product.isNull() ? QString() : QStringLiteral(" «%1»").arg(product.asString()),
                 name,
                 onServer() ? QStringLiteral("на другом рабочем месте")
                            : QStringLiteral("другой программой")));
}

// A dish renamed (here or on another workstation): a new ingredient row
// being filled in for it goes with it.
void Catalogue::renamePendingIngredient(const QString& oldName, const QString& newName) {
    if (RecipesTbl.state() != Table::State::Insert)
        return;
    Field dish = RecipesTbl.fieldByName(Dish);
    if (!dish.isNull() && dish.asString() == oldName)
        dish.setValue(newName);
}

// Before a dish is deleted: delete its ingredient rows. The dish's delete
// commits them with the dish (the two files share one transaction): all of
// them and the dish, or, when anything fails, nothing.
void Catalogue::KillRecipes(Table&) {
    // The rows are those under the dish's stored name, whatever the view held
    // before (a re-filter that failed leaves it on another dish).
    const Value stored = DishesTbl.storedValue(DishesTbl.fieldByName(Name).index());
    const QString name = stored.isNull() ? QString() : stored.asString();
    // Rows another dish shows too (its name differs only in letter case) stay with it.
    if (!rowsShared(name))
        RecipesTbl.removeWhere(Dish, name);
    removeMenuLines(name);
    removeCostingRows(name);
}

// After a dish is stored: a new name moves its ingredient rows to it.
void Catalogue::DishesTblAfterPost(Table&) {
    const QString NewName = DishesTbl.postedValue(Name).asString();
    oldDishId_ = DishesTbl.currentRowId();
    if (!OldDishName.isEmpty() && OldDishName != NewName) {
        // Every row under the old name, in the transaction of the dish's post:
        // the dish and all of its rows are stored, or, when this fails, none
        // of them, and the new name stays pending in the dish's row. So do
        // the dish's lines in the menu of dishes.
        refuseSharedRename(OldDishName, NewName);
        renamePendingIngredient(OldDishName, NewName);
        RecipesTbl.updateWhere(Dish, OldDishName, Dish, NewName);
        RecipesTbl.cancel();
        renameMenuLines(OldDishName, NewName);
        renameCostingRows(OldDishName, NewName);
    }
    if (NewName != OldDishName) {
        OldDishName = NewName;
        FilterRecipes();
    }
}

// Another workstation renamed the current dish, and its ingredient rows with
// it: the name a rename here starts from and the ingredient view follow, as a
// move to the dish would have them. A new ingredient row being filled in goes
// with its dish and stays pending; a stored one being edited stays in edit
// (its post meets the row guard). When the dish shown was deleted there,
// another is current: the rules of that move follow (AfterScroll).
void Catalogue::dishesRefreshed() {
    if (DishesTbl.state() != Table::State::Browse || DishesTbl.currentRowId() != oldDishId_)
        return;
    QString name;
    try {
        name = currentDishText();
    } catch (const DatabaseError&) {
        return; // read again with the ingredient view
    }
    if (name == OldDishName)
        return;
    const QString oldName = std::exchange(OldDishName, name);
    try {
        renamePendingIngredient(oldName, OldDishName);
        if (RecipesTbl.state() == Table::State::Browse)
            FilterRecipes();
        else
            RecipesTbl.followFilter(OldDishName);
    } catch (const DatabaseError& e) {
        tell(e.message());
    }
}
