// The costing card of the current dish, opened from the menu bar beside the
// main window, and the dish's card; the cards' rows follow their dish's
// rename and delete in the dishes' transactions, as the menu's lines do.
#include "FoodMain/FoodMain.h"
#include "FoodMain/WindowPlace.h"
#include "boxes/ErrorBox.h"
#include "costing/CostingTables.h"
#include "costing/Requisites.h"
#include "costingwindow/CostingCardWindow.h"
#include "costingwindow/DishCardDialog.h"
#include "kitchen/Definitions.h"

namespace {

costing::CardStore storeOf(RecipeTables& tables) {
    return costing::CardStore(tables.costingTables(), tables.DishesTbl, tables.RecipesTbl,
                              tables.ProductsTbl);
}

// The organisation's table, defined at the start (OrganisationDetails.cpp).
costing::RequisitesStore requisitesOf(RecipeTables& tables) {
    return costing::RequisitesStore(tables.OrganisationTbl);
}

} // namespace

// The files are made when a card is first opened; those that exist are
// opened now, attached to the dishes' connection, so that a rename or a
// delete of a dish changes them in its own transaction. One that cannot be
// opened is the card's to report.
void TMainForm::openCostingTables() {
    const auto tables = tables_->costingTables();
    for (int i = 0; i < costing::tableCount; ++i) {
        Table& t = *tables.at(size_t(i));
        if (t.isOpen())
            continue;
        costing::defineTable(i, t, TablesDir);
        t.shareTransactionsOf(&DishesTbl);
        if (refused() || t.toBeMade())
            continue;
        try {
            t.open();
        } catch (const DatabaseError&) {
        }
    }
}

void TMainForm::renameCostingRows(const QString& oldName, const QString& newName) {
    for (Table* t : tables_->costingTables())
        if (t->isOpen())
            t->updateExactly(costing::dishcard::Dish, Value(oldName), costing::dishcard::Dish,
                             Value(newName));
}

void TMainForm::removeCostingRows(const QString& dish) {
    if (dish.isEmpty())
        return;
    for (Table* t : tables_->costingTables())
        if (t->isOpen())
            t->removeExactly(costing::dishcard::Dish, Value(dish));
}

QString TMainForm::storedDishName() {
    try {
        if (!DishesTbl.isOpen() || DishesTbl.isEmpty() || DishesTbl.state() == Table::State::Insert)
            return {};
        const Value stored =
            DishesTbl.storedValue(DishesTbl.fieldByName(kitchen::dish::Name).index());
        return stored.isNull() ? QString() : stored.asString();
    } catch (const DatabaseError&) {
        return {};
    }
}

CostingCardWindow* TMainForm::openCostingCard() {
    if (refused() || !storePending())
        return nullptr;
    if (!costingCard_) {
        costingCard_ =
            new CostingCardWindow(storeOf(*tables_), requisitesOf(*tables_), decimal_, this);
        costingCard_->setStorePending([this] { return storePending(); });
        placeOver(costingCard_, this);
    } else
        costingCard_->setDecimal(decimal_);
    costingCard_->showDish(storedDishName());
    costingCard_->show();
    costingCard_->raise();
    costingCard_->activateWindow();
    return costingCard_;
}

void TMainForm::openDishCard() {
    if (refused() || !storePending())
        return;
    const QString dish = storedDishName();
    if (dish.isEmpty()) {
        showErrorBox(QStringLiteral("Нет текущего блюда: выберите блюдо или сохраните новое"));
        return;
    }
    guarded([&] {
        costing::CardStore store = storeOf(*tables_);
        store.open();
        // The default shows for a dish without a markup of its own.
        const double markup =
            store.dishCard(dish).markup ? 0.0 : requisitesOf(*tables_).defaultMarkup();
        auto* dialog = new DishCardDialog(store, dish, markup, decimal_, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &DishCardDialog::stored, this, [this] {
            if (costingCard_)
                costingCard_->recompute();
        });
        dialog->open();
    });
}
