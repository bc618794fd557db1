// The catalogue's questions, asked in the window's boxes, and what its rules
// tell after an event.
#include "FoodMain/FoodMain.h"
#include "boxes/ErrorBox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

// Only asks: the renaming is left to the caller. Closing the box in any way other than «Да» counts
// as no.
bool TMainForm::renameInRecipes(const QString& oldName, const QString& newName,
                                const QStringList& dishes) {
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("Продукт «%1» переименован в «%2». Переименовать его и в "
                                   "рецептах блюд?")
                        .arg(oldName, newName),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("ProductRenameQuestion"));
    box.setInformativeText(QStringLiteral("Его используют блюда: %1. Если нет, их строки "
                                          "останутся под прежним названием и будут отмечены "
                                          "как продукт, которого нет в каталоге.")
                               .arg(Catalogue::dishList(dishes)));
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    // The buttons are the box's own, not standard ones, so the answer is read from clickedButton()
    // and not from what exec() returns.
    return box.clickedButton() == yes;
}

// The box opens from the event loop, after the code that called this has returned, so it does not
// halt that code halfway. The message is captured by value because it outlives the call, and the
// box is dropped if the window goes first.
void TMainForm::tellLater(const QString& message) {
    QMetaObject::invokeMethod(
        this, [message] { showErrorBox(message); }, Qt::QueuedConnection);
}
