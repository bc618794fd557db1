// The menu of dishes, opened from the menu bar beside the main window; none
// in a window refused the tables.
#include "FoodMain/FoodMain.h"
#include "FoodMain/WindowPlace.h"
#include "dishmenu/DishMenuWindow.h"
#include "ui_FoodMain.h"

#include <QScreen>

// A window's first showing: over the middle of the main window, and whole on the
// screen that window is on, made smaller where the screen is.
void placeOver(QWidget* window, const QWidget* over) {
    const QRect screen = over->screen()->availableGeometry();
    // Its own frame is known only once shown: the main window's stands for it.
    const QSize frame = over->frameGeometry().size() - over->geometry().size();
    window->resize(window->size().boundedTo(screen.size() - frame));
    QRect place(QPoint(), window->size() + frame);
    place.moveCenter(over->frameGeometry().center());
    place.moveLeft(std::clamp(place.left(), screen.left(), screen.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), screen.top(), screen.bottom() + 1 - place.height()));
    window->move(place.topLeft());
}

DishMenuWindow* TMainForm::openDishMenu() {
    // The menu's table lies beside the others: another copy holds it too.
    if (refused() || !storePending())
        return nullptr;
    if (!dishMenu_) {
        dishMenu_ = new DishMenuWindow(
            {tables_->MenuTbl, tables_->ProductsTbl, tables_->DishesTbl, tables_->RecipesTbl},
            tablesDir(), decimal_, this);
        dishMenu_->setStorePending([this] { return storePending(); });
        placeOver(dishMenu_, this);
    } else
        dishMenu_->setDecimal(decimal_);
    // Where the cook is: the current dish, the persons set for the estimate.
    dishMenu_->pickDish(currentDishName(), ui->UpDown1->position());
    dishMenu_->show();
    dishMenu_->raise();
    dishMenu_->activateWindow();
    return dishMenu_;
}
