// The menu of dishes, opened from the menu bar beside the main window.
#include "DishMenuWindow.h"
#include "FoodMain.h"

DishMenuWindow* TMainForm::openDishMenu() {
    if (!dishMenu_)
        dishMenu_ = new DishMenuWindow(tables_->MenuTbl, TablesDir, decimal_, this);
    else
        dishMenu_->setDecimal(decimal_);
    dishMenu_->show();
    dishMenu_->raise();
    dishMenu_->activateWindow();
    return dishMenu_;
}
