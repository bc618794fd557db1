// The costing card of the current dish, opened from the menu bar beside the
// main window, and the dish's card.
#include "FoodMain/FoodMain.h"
#include "FoodMain/WindowPlace.h"
#include "boxes/ErrorBox.h"
#include "costing/CostingTables.h"
#include "costing/Requisites.h"
#include "costingwindow/CostingCardWindow.h"
#include "costingwindow/DishCardDialog.h"
#include "kitchen/Definitions.h"

namespace {

costing::CardStore storeOf(Catalogue& tables) {
    return costing::CardStore(tables.costingTables(), tables.DishesTbl, tables.RecipesTbl,
                              tables.ProductsTbl);
}

// The organisation's table, defined at the start (OrganisationDetails.cpp).
costing::RequisitesStore requisitesOf(Catalogue& tables) {
    return costing::RequisitesStore(tables.OrganisationTbl);
}

} // namespace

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
    costingCard_->showDish(tables_->storedDishName());
    costingCard_->show();
    costingCard_->raise();
    costingCard_->activateWindow();
    return costingCard_;
}

void TMainForm::openDishCard() {
    if (refused() || !storePending())
        return;
    const QString dish = tables_->storedDishName();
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
