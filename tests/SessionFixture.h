#pragma once
// What the suites that drive a whole session share: the window, its pages
// and navigators, a small kitchen, and rows no dish owns.
#include "GuiHelpers.h"
#include "dbctrls/DBLookupComboBox.h"
#include "dbctrls/DBNavigator.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>

using namespace gui;

namespace session {

// Ingredient rows whose dish no stored dish has, letter case ignored.
QStringList strandedRows(const QString& tablesDir) {
    QStringList dishes;
    for (const QString& d : storedDishes(tablesDir))
        dishes << d.toCaseFolded();
    QStringList out;
    for (const QString& row : allIngredients(tablesDir))
        if (!dishes.contains(row.section('/', 0, 0).toCaseFolded()))
            out << row;
    return out;
}

void wheel(QWidget* target, int delta) {
    const QPointF at = QPointF(target->rect().center());
    QWheelEvent ev(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &ev);
}

} // namespace session

class SessionFixture : public QObject {
protected:
    std::unique_ptr<Window> w;
    int productScrolls = 0;

    TMainForm& f() { return *w->form; }
    DBLookupComboBox* lookup() { return w->get<DBLookupComboBox>("DBLookupComboBox1"); }
    QString currentProduct() { return f().ProductsTbl.fieldByName("Name").asString(); }
    QString currentDish() { return f().DishesTbl.fieldByName("Name").asString(); }

    void page(int index) {
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(index);
        QApplication::processEvents();
    }
    void clickNav(const char* nav, DBNavigator::Button b) {
        QTest::mouseClick(w->get<DBNavigator>(nav)->button(b), Qt::LeftButton);
        QApplication::processEvents();
    }

    // Products Масло, Мука, Яйцо; the dish Блины with Яйцо then Мука, current;
    // the products table follows the ingredient row (Яйцо). AfterScroll of
    // the products table is counted from here on.
    void kitchen() {
        for (const char* p : {"Масло", "Мука", "Яйцо"})
            addProduct(f(), p, "кг", 10);
        addDish(f(), "Блины", 4, "второе");
        addIngredient(f(), "Блины", "Яйцо", 2);
        addIngredient(f(), "Блины", "Мука", 0.5);
        f().DishesTbl.first();
        QCOMPARE(currentProduct(), QString("Яйцо"));
        productScrolls = 0;
        f().ProductsTbl.AfterScroll.connect(this, [this](Table&) { ++productScrolls; });
    }
};
