// The menu of dishes, opened from the menu bar beside the main window; none
// in a window refused the tables.
#include "FoodMain/FoodMain.h"
#include "dishmenu/DishMenuWindow.h"
#include "ui_FoodMain.h"

DishMenuWindow* TMainForm::openDishMenu() {
    // The menu's table lies beside the others: another copy holds it too.
    if (refused())
        return nullptr;
    if (!dishMenu_)
        dishMenu_ = new DishMenuWindow(tables_->MenuTbl, TablesDir, decimal_, this);
    else
        dishMenu_->setDecimal(decimal_);
    // Where the cook is: the current dish, the persons set for the estimate.
    dishMenu_->pickDish(currentDishName(), ui->UpDown1->position());
    dishMenu_->show();
    dishMenu_->raise();
    dishMenu_->activateWindow();
    return dishMenu_;
}
