#pragma once

#include "dishmenu/ShoppingList.h"
#include "store/Table.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QSpinBox;
class QStringListModel;
class QTableView;
class QTableWidget;
class ShoppingListModel;

// The menu of dishes: the cook lists dishes, each with its number of persons;
// the window shows per dish its batches and cost, and one shopping list over
// the whole menu. The menu is kept in the table Menu beside the others; every
// change is one committed transaction. The tables are their owner's (the
// catalogue keeps the menu's lines in step with the dishes); the window opens
// the menu's, making its file when there is none, and reads the catalogue
// through the owner's open tables.
class DishMenuWindow : public QWidget {
    Q_OBJECT
public:
    DishMenuWindow(menu::Tables tables, const QString& tablesDir, QChar decimal, QWidget* parent);
    ~DishMenuWindow() override;

    // Each returns false after showing why in the error box.
    bool addEntry(const QString& dish, int persons);
    bool removeEntry(int row);
    // The persons of the dish in the menu's row `row` (MenuPersons.cpp).
    bool setPersons(int row, int persons);
    // The dish and persons the next line of the menu is added with.
    void pickDish(const QString& dish, int persons);
    std::vector<menu::Entry> entries();
    // Reads the catalogue anew and shows the figures.
    void recompute();
    const menu::Result& result() const { return result_; }
    void setDecimal(QChar decimal);
    // What is typed elsewhere and not stored yet (the main window's pending
    // rows) is stored before the menu changes or goes out: `store` stores it,
    // or says why not in the error box and returns false, and then nothing
    // is done.
    void setStorePending(std::function<bool()> store) { storePending_ = std::move(store); }

    bool saveMenuPdf(const QString& path);
    bool saveMenuCsv(const QString& path);
    bool printMenu(QPagedPaintDevice& device);
    bool copyMenu();
    void previewMenu();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool ready();
    void fillDishes();
    void showResult(const menu::Result& result);
    void bindPersonsEditing();
    void markEditable(int row);
    void askAndSave(const QString& title, const QString& filter, const QString& suffix,
                    bool (DishMenuWindow::*save)(const QString&));

    std::function<bool()> storePending_;
    QString tablesDir_;
    QChar decimal_;
    Table& menuTbl_;
    menu::Catalogue catalogue_;
    QString openError_;
    menu::Result result_;
    QComboBox* dishBox_ = nullptr;
    QStringListModel* dishNames_ = nullptr;
    QSpinBox* persons_ = nullptr;
    QTableWidget* dishesView_ = nullptr;
    QTableView* listView_ = nullptr;
    ShoppingListModel* listModel_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QLabel* notes_ = nullptr;
};
