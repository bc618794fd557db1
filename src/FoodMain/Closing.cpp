// Closing the window with changes pending.
#include "FoodMain/FoodMain.h"
#include "boxes/ErrorBox.h"
#include "kitchen/Definitions.h"
#include "ui_FoodMain.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString text(Table& table, const QString& field) {
    const int f = table.fieldIndex(field);
    const Value v = f >= 0 ? table.value(f) : Value();
    return v.isNull() ? QString() : v.asString();
}

QString quotedName(const QString& name) {
    return QStringLiteral("«%1»").arg(name);
}

} // namespace

QString TMainForm::describePending(Table& table) {
    const bool inserting = table.state() == Table::State::Insert;
    if (&table == &ProductsTbl) {
        const QString name = text(table, kitchen::product::Name);
        if (name.isEmpty())
            return QStringLiteral("новый продукт без названия");
        return (inserting ? QStringLiteral("новый продукт ") : QStringLiteral("продукт ")) +
               quotedName(name);
    }
    if (&table == &DishesTbl) {
        const QString name = text(table, kitchen::dish::Name);
        if (inserting)
            return name.isEmpty() ? QStringLiteral("новое блюдо без названия")
                                  : QStringLiteral("новое блюдо ") + quotedName(name);
        const QString& oldName = tables_->oldDishName();
        if (!oldName.isEmpty() && name != oldName)
            return QStringLiteral("переименование блюда %1 в %2")
                .arg(quotedName(oldName), quotedName(name));
        return QStringLiteral("блюдо ") + quotedName(name);
    }
    const QString product = text(table, kitchen::recipe::Product);
    const QString dish = text(table, kitchen::recipe::Dish);
    return (product.isEmpty() ? QStringLiteral("ингредиент без продукта")
                              : QStringLiteral("ингредиент ") + quotedName(product)) +
           (dish.isEmpty() ? QString() : QStringLiteral(" блюда ") + quotedName(dish));
}

// The cells of the page in front first: a refused text there is the one the
// cook sees. A grid on the other page holds typed text only when it was
// refused before; its page comes to the front to say so again.
bool TMainForm::takeTypedTexts() {
    QTabWidget* pages = ui->PageControl1;
    for (const bool inFront : {true, false}) {
        for (DBGrid* grid : {ui->DBGrid1, ui->DBGrid2, ui->DBGrid3}) {
            if (grid->isVisible() != inFront || !grid->hasTypedText())
                continue;
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(grid))
                    pages->setCurrentIndex(i);
            if (!grid->takeTypedText())
                return false;
        }
    }
    return true;
}

// A pending row is stored as moving off it would store it: the ingredient row
// first (a rename of its dish then carries it along), then the product, then
// the dish. A dish is not stored while an ingredient row stays pending, so a
// dish and its rows never part. What could not be stored is named in one
// question, with what was; "Закрыть без сохранения" drops exactly the rows
// it names, "Вернуться" leaves them pending. Text typed into a cell is taken
// first; a text its field refuses stops the close, kept in its cell.
void TMainForm::closeEvent(QCloseEvent* event) {
    // The sample kitchen opened from this window goes first, asking about
    // its own pending rows.
    if (sampleKitchen_ && !sampleKitchen_->close()) {
        event->ignore();
        return;
    }
    if (!takeTypedTexts()) {
        event->ignore();
        return;
    }
    QStringList stored, failed;
    std::vector<Table*> left;
    for (Table* table : {&RecipesTbl, &ProductsTbl, &DishesTbl}) {
        if (!table->isOpen() || table->state() == Table::State::Browse)
            continue;
        const QString what = describePending(*table);
        if (table == &DishesTbl && !left.empty() && left.front() == &RecipesTbl) {
            failed << QStringLiteral("%1: не сохранено, пока не сохранён ингредиент").arg(what);
            left.push_back(table);
            continue;
        }
        const bool changed = table->modified();
        try {
            table->checkBrowseMode();
            if (changed)
                stored << what;
        } catch (const std::exception& e) {
            const QString why = errorBoxText(errorText(e));
            const auto* db = dynamic_cast<const DatabaseError*>(&e);
            if (table->state() != Table::State::Browse) {
                failed << QStringLiteral("%1: %2").arg(what, why);
                left.push_back(table);
            } else if (db && db->kind() == DatabaseError::Kind::Conflict) {
                // Another writer changed or deleted the row: nothing of the
                // change was stored, and the row shows what is stored now.
                failed << QStringLiteral("%1: %2").arg(what, why);
            } else {
                // Stored, but what had to follow it did not.
                stored << what;
                failed << QStringLiteral("%1: сохранено не до конца: %2").arg(what, why);
            }
        }
    }
    if (failed.isEmpty()) {
        QMainWindow::closeEvent(event);
        return;
    }
    QString question = QStringLiteral("Не все изменения удалось сохранить.\n\nНе сохранено:\n• ") +
                       failed.join(QStringLiteral("\n• "));
    if (!stored.isEmpty())
        question += QStringLiteral("\n\nСохранено:\n• ") + stored.join(QStringLiteral("\n• "));
    question += QStringLiteral("\n\n«Вернуться» — исправить и сохранить; «Закрыть без "
                               "сохранения» — отменить несохранённое и закрыть.");
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), question,
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("UnsavedQuestion"));
    QPushButton* back = box.addButton(QStringLiteral("Вернуться"), QMessageBox::RejectRole);
    box.addButton(QStringLiteral("Закрыть без сохранения"), QMessageBox::DestructiveRole);
    box.setDefaultButton(back);
    box.exec();
    if (box.clickedButton() == back) {
        event->ignore();
        return;
    }
    for (Table* table : left)
        table->cancel();
    QMainWindow::closeEvent(event);
}
