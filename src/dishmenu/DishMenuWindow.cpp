/*
 * Keeps a menu of dishes in a table and shows what it comes to: batches and cost per dish, and one
 * shopping list over all of them. An edit goes to the table first; recompute() then reads the
 * lines back through entries(), has the catalogue compute them and passes the result to
 * showResult(), so the widgets show what is stored rather than what was typed. Saving, printing,
 * previewing and copying recompute as well and draw on result_. Row r of the dishes list stands
 * for row r of the menu table, and removal depends on that match. When opening fails, openError_
 * stays set and ready() turns every later action away.
 */
#include "dishmenu/DishMenuWindow.h"
#include "export/Document.h"
#include "export/Naming.h"

#include "boxes/ErrorBox.h"
#include "dishmenu/ShoppingListModel.h"
#include "errors/DatabaseError.h"
#include "filedialogs/FileDialogs.h"
#include "filedialogs/PrintPreview.h"
#include "menutable/MenuTable.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringListModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Editing is off as built; bindPersonsEditing() turns it on again for the dishes list, so it has
// to run after this.
QTableWidget* makeView(const QStringList& headers, const QString& name, QWidget* parent) {
    auto* view = new QTableWidget(0, int(headers.size()), parent);
    view->setObjectName(name);
    view->setHorizontalHeaderLabels(headers);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->verticalHeader()->hide();
    return view;
}

// The row must exist already, as setItem() does not add rows. The view owns the items and deletes
// the one a new item replaces, so filling the same row again leaks nothing.
void setRow(QTableWidget* view, int row, const QStringList& cells, const QList<int>& numeric) {
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (numeric.contains(c))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        view->setItem(row, c, item);
    }
}

} // namespace

// All widgets are built before any table is touched, because the failure path below writes into
// notes_ and disables some of them. A table that will not open does not stop the construction: the
// window still appears, with the reason in it.
DishMenuWindow::DishMenuWindow(menu::Tables tables, const QString& tablesDir, QChar decimal,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), tablesDir_(tablesDir), decimal_(decimal), menuTbl_(tables.lines),
      catalogue_(tables.products, tables.dishes, tables.recipes) {
    setObjectName(QStringLiteral("DishMenuWindow"));
    setWindowTitle(QStringLiteral("Меню блюд"));
    resize(760, 560);

    auto* layout = new QVBoxLayout(this);
    auto* pick = new QHBoxLayout;
    layout->addLayout(pick);
    pick->addWidget(new QLabel(QStringLiteral("Блюдо:"), this));
    dishBox_ = new QComboBox(this);
    dishBox_->setObjectName(QStringLiteral("MenuDishBox"));
    dishBox_->setMinimumContentsLength(24);
    // Every dish of the catalogue, tens of thousands of them: a plain list of
    // names, a box as wide as its minimum, a list of rows of one height, so
    // that neither opening the window nor the list measures every name.
    dishBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The names are replaced in one model reset by fillDishes(), not inserted into the box one at
    // a time.
    dishNames_ = new QStringListModel(dishBox_);
    dishBox_->setModel(dishNames_);
    if (auto* list = qobject_cast<QListView*>(dishBox_->view()))
        list->setUniformItemSizes(true);
    pick->addWidget(dishBox_, 1);
    pick->addWidget(new QLabel(QStringLiteral("Персон:"), this));
    persons_ = new QSpinBox(this);
    persons_->setObjectName(QStringLiteral("MenuPersons"));
    persons_->setRange(1, 32000);
    persons_->setValue(10);
    pick->addWidget(persons_);
    auto* add = new QPushButton(QStringLiteral("&Добавить"), this);
    add->setObjectName(QStringLiteral("MenuAddButton"));
    pick->addWidget(add);
    auto* remove = new QPushButton(QStringLiteral("&Убрать"), this);
    remove->setObjectName(QStringLiteral("MenuRemoveButton"));
    pick->addWidget(remove);

    dishesView_ = makeView({QStringLiteral("Блюдо"), QStringLiteral("Персон"),
                            QStringLiteral("Партий"), QStringLiteral("Стоимость, руб")},
                           QStringLiteral("MenuDishesView"), this);
    layout->addWidget(dishesView_, 1);
    bindPersonsEditing();
    notes_ = new QLabel(this);
    notes_->setObjectName(QStringLiteral("MenuNotes"));
    notes_->setWordWrap(true);
    layout->addWidget(notes_);
    layout->addWidget(new QLabel(QStringLiteral("Список покупок:"), this));
    listView_ = new QTableView(this);
    listView_->setObjectName(QStringLiteral("MenuListView"));
    listModel_ = new ShoppingListModel(listView_);
    listView_->setModel(listModel_);
    listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    listView_->verticalHeader()->hide();
    layout->addWidget(listView_, 2);
    totalLabel_ = new QLabel(this);
    totalLabel_->setObjectName(QStringLiteral("MenuTotal"));
    layout->addWidget(totalLabel_);

    auto* out = new QHBoxLayout;
    layout->addLayout(out);
    // Makes one button of the bottom row and, when keys are given, a window-wide shortcut for the
    // same action. Both connections take their own copy of the action, so it must not capture
    // locals of the constructor by reference.
    auto button = [this, out](const QString& text, const QString& name, QKeySequence keys,
                              auto&& action) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        out->addWidget(b);
        connect(b, &QPushButton::clicked, this, action);
        if (keys.isEmpty())
            return;
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    out->addStretch(1);
    button(QStringLiteral("Печать..."), QStringLiteral("MenuPrintButton"),
           QKeySequence(Qt::CTRL | Qt::Key_P), [this] { previewMenu(); });
    button(QStringLiteral("PDF..."), QStringLiteral("MenuPdfButton"),
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), [this] {
               askAndSave(QStringLiteral("Сохранить меню в PDF"), QStringLiteral("PDF (*.pdf)"),
                          QStringLiteral(".pdf"), &DishMenuWindow::saveMenuPdf);
           });
    button(QStringLiteral("CSV..."), QStringLiteral("MenuCsvButton"),
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] {
               askAndSave(QStringLiteral("Сохранить меню в CSV"), QStringLiteral("CSV (*.csv)"),
                          QStringLiteral(".csv"), &DishMenuWindow::saveMenuCsv);
           });
    button(QStringLiteral("Копировать"), QStringLiteral("MenuCopyButton"),
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { copyMenu(); });
    // Escape closes the window as it reaches it (keyPressEvent): an open list
    // or editor takes its own Escape first.
    button(QStringLiteral("Закрыть"), QStringLiteral("MenuCloseButton"), QKeySequence(),
           [this] { close(); });

    connect(add, &QPushButton::clicked, this,
            [this] { addEntry(dishBox_->currentText(), persons_->value()); });
    connect(remove, &QPushButton::clicked, this,
            [this] { removeEntry(dishesView_->currentRow()); });
    // With the widget context Delete works only while the list itself has the focus. In an open
    // persons editor, or in another field of the window, the key keeps its usual meaning and
    // removes no line.
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), dishesView_);
    del->setContext(Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this] { removeEntry(dishesView_->currentRow()); });

    // prepareTable() opens the menu's own table, while catalogue_.open() only checks that the
    // owner's three are open.
    try {
        menu::prepareTable(menuTbl_, tablesDir_);
        catalogue_.open();
    } catch (const DatabaseError& e) {
        openError_ = e.message();
        notes_->setText(QStringLiteral("Меню недоступно: ") + openError_);
        // Only the controls that change the menu are disabled. The output buttons stay live, and
        // ready() answers them with the reason. The list type is spelled out because the pointers
        // are of different classes.
        for (QWidget* w : std::initializer_list<QWidget*>{add, remove, dishBox_, persons_})
            w->setEnabled(false);
        return;
    }
    // A line goes in only while its dish is stored, and the dish is held
    // until the line is: a delete of it elsewhere either waits and then
    // takes the line with it, or has gone first and the line is refused.
    menuTbl_.BeforePost.connect(this, [this](Table& t) {
        const int field = t.fieldIndex(menu::line::Dish);
        const Value dish = t.value(field);
        // An edit that keeps the dish passes without a look at the catalogue: changing a line from
        // 10 persons to 12 posts even if its dish could no longer be found. A new line, or one
        // given another dish, is checked.
        if (dish.isNull() || (t.state() == Table::State::Edit && dish == t.storedValue(field)))
            return;
        if (!catalogue_.holdDish(dish.asString()))
            throw DatabaseError(DatabaseError::Kind::Conflict,
                                QStringLiteral("Блюда «%1» больше нет: его удалили или "
                                               "переименовали; строка меню не сохранена")
                                    .arg(dish.asString()));
    });
    fillDishes();
    // On the first fill the box had no text to restore, so fillDishes() leaves nothing picked and
    // the first dish is chosen here.
    if (dishNames_->rowCount() > 0)
        dishBox_->setCurrentIndex(0);
    recompute();
}

DishMenuWindow::~DishMenuWindow() = default;

// The gate each action passes before it touches the table. The opening error is tested first, so
// nothing pending is stored for a menu that cannot be used. With no callback set there is nothing
// to store and the answer is true; a callback that returns false has already told the user why.
bool DishMenuWindow::ready() {
    if (!openError_.isEmpty()) {
        showErrorBox(QStringLiteral("Меню недоступно: ") + openError_);
        return false;
    }
    return !storePending_ || storePending_();
}

void DishMenuWindow::fillDishes() {
    // Taken before the new list is set, since the model's reset loses the current pick.
    const QString current = dishBox_->currentText();
    QStringList names;
    guarded([&] { names = catalogue_.dishNames(); });
    dishNames_->setStringList(names);
    // A dish that is gone (deleted or renamed elsewhere) leaves nothing
    // picked rather than another dish the cook did not choose.
    dishBox_->setCurrentIndex(dishBox_->findText(current));
}

// Only prepares the two inputs; nothing is stored. A dish not in the list leaves the current pick
// alone, but the persons are set all the same, and the spin box clamps them: 0 becomes 1 and 40000
// becomes 32000.
void DishMenuWindow::pickDish(const QString& dish, int persons) {
    const int at = dishBox_->findText(dish);
    if (at >= 0)
        dishBox_->setCurrentIndex(at);
    persons_->setValue(persons);
}

// The mark is kept even when the menu is unavailable. Otherwise everything is computed anew,
// because compute() takes the mark too, not just the cells.
void DishMenuWindow::setDecimal(QChar decimal) {
    decimal_ = decimal;
    if (openError_.isEmpty())
        recompute();
}

// Stores one line at the end of the menu. The BeforePost handler set in the constructor runs
// inside post() and may refuse the dish by throwing.
bool DishMenuWindow::addEntry(const QString& dish, int persons) {
    if (!ready())
        return false;
    if (dish.isEmpty()) {
        showErrorBox(QStringLiteral("Выберите блюдо, которое добавить в меню"));
        return false;
    }
    const bool stored = guarded([&] {
        try {
            menuTbl_.append();
            menuTbl_.fieldByName(menu::line::Dish).setValue(Value(dish));
            menuTbl_.fieldByName(menu::line::Persons).setValue(Value(std::int32_t(persons)));
            menuTbl_.post();
        } catch (...) {
            // Without the cancel the table would be left in the middle of an append, and the next
            // action would meet a half-filled row. The rethrow lets guarded() return false.
            menuTbl_.cancel();
            throw;
        }
    });
    if (!stored)
        fillDishes(); // the dish may be gone: the list as stored now
    recompute();
    return stored;
}

// A row of -1, which the list gives when nothing is current, returns false without a message.
// ready() stands first, so the row count is asked only of an open table, and after pending changes
// are stored.
bool DishMenuWindow::removeEntry(int row) {
    if (!ready() || row < 0 || row >= menuTbl_.rowCount())
        return false;
    const bool removed = guarded([&] {
        menuTbl_.moveToRow(row);
        menuTbl_.remove();
    });
    recompute();
    // The selection stays at the same place, so Delete can be pressed repeatedly. Removing row 1
    // of five selects the line that moved up into row 1; removing row 4, the last, gives min(4, 3)
    // = 3.
    if (dishesView_->rowCount() > 0)
        dishesView_->setCurrentCell(std::min(row, dishesView_->rowCount() - 1), 0);
    return removed;
}

// One entry per table row, in table order; compute() keeps that order, which ties list rows to
// table rows. A table that is not open gives an empty menu.
std::vector<menu::Entry> DishMenuWindow::entries() {
    std::vector<menu::Entry> out;
    if (!menuTbl_.isOpen())
        return out;
    const int dish = menuTbl_.fieldIndex(menu::line::Dish);
    const int persons = menuTbl_.fieldIndex(menu::line::Persons);
    for (int r = 0; r < menuTbl_.rowCount(); ++r)
        out.push_back(
            {menuTbl_.rowValue(r, dish).asString(), menuTbl_.rowValue(r, persons).asInt()});
    return out;
}

void DishMenuWindow::recompute() {
    if (!openError_.isEmpty())
        return;
    guarded([this] {
        // Computed in full before anything shown is touched: if it throws, result_ and the list
        // still hold the previous figures and still belong together.
        menu::Result fresh = catalogue_.compute(entries(), decimal_);
        listModel_->setList(nullptr, decimal_); // the view lets go of the old list first
        result_ = std::move(fresh);
        showResult(result_);
    });
}

// Expects a result that outlives the call, because the list model keeps a pointer to its items.
// recompute() passes the member result_ for that reason; a temporary would leave the view reading
// freed memory.
void DishMenuWindow::showResult(const menu::Result& result) {
    const int keep = dishesView_->currentRow();
    // Filling the cells would otherwise raise itemChanged, which bindPersonsEditing() takes for
    // the cook's edit: every filled row would queue a setPersons(), and each of those recomputes
    // and fills the list again.
    const QSignalBlocker showing(dishesView_);
    dishesView_->setRowCount(int(result.dishes.size()));
    QStringList notes;
    for (int r = 0; r < int(result.dishes.size()); ++r) {
        const menu::DishResult& d = result.dishes[size_t(r)];
        // A dish with an error shows no batches, and its cost cell holds the error text instead of
        // a sum.
        setRow(dishesView_, r,
               {d.dish, QString::number(d.persons),
                d.error.isEmpty() ? QString::number(d.batches) : QString(),
                d.error.isEmpty() ? doc::money(d.cost, decimal_) : d.error},
               {1, 2, 3});
        // setRow() has just made new items, and those are editable by default, so the flags must
        // be set after every fill.
        markEditable(r);
        if (!d.error.isEmpty())
            notes << QStringLiteral("%1: %2; блюдо не вошло в список покупок").arg(d.dish, d.error);
    }
    // The row number is restored, not the dish; if the list became shorter than that, the choice
    // is left to the caller, as in removeEntry().
    if (keep >= 0 && keep < dishesView_->rowCount())
        dishesView_->setCurrentCell(keep, 0);
    notes_->setText(notes.join(u'\n'));
    listModel_->setList(&result.items, decimal_);
    totalLabel_->setText(QStringLiteral("Итого: %1 руб").arg(doc::money(result.total, decimal_)));
}

// A plain QWidget window does not close on Escape by itself, unlike a dialog. Escape with a
// modifier goes on to the base class.
void DishMenuWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The event arrives both when the window gains activation and when it loses it; isActiveWindow()
// lets only the gain through.
void DishMenuWindow::changeEvent(QEvent* event) {
    // The catalogue may have changed in the main window meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && openError_.isEmpty()) {
        fillDishes();
        recompute();
    }
    QWidget::changeEvent(event);
}

// ready() stores what is pending before recompute() reads the tables, so the order of the two
// matters: reversed, the file would miss the rows just stored. The other outputs follow the same
// order.
bool DishMenuWindow::saveMenuPdf(const QString& path) {
    if (!ready())
        return false;
    recompute();
    QString error;
    if (!doc::writePdf(menu::document(result_, decimal_), path, &error)) {
        showErrorBox(error);
        return false;
    }
    return true;
}

bool DishMenuWindow::saveMenuCsv(const QString& path) {
    if (!ready())
        return false;
    recompute();
    QString error;
    // The decimal mark goes in twice: the document's cells are already formatted with it, and the
    // writer needs it as well.
    if (!doc::writeCsv(menu::document(result_, decimal_), decimal_, path, &error)) {
        showErrorBox(error);
        return false;
    }
    return true;
}

bool DishMenuWindow::printMenu(QPagedPaintDevice& device) {
    if (!ready())
        return false;
    recompute();
    doc::print(menu::document(result_, decimal_), device);
    return true;
}

// Uses the plain text form of the menu, not the document with grids that the file and print
// outputs share.
bool DishMenuWindow::copyMenu() {
    if (!ready())
        return false;
    recompute();
    QGuiApplication::clipboard()->setText(menu::text(result_, decimal_));
    return true;
}

void DishMenuWindow::previewMenu() {
    if (!ready())
        return;
    recompute();
    const doc::Document document = menu::document(result_, decimal_);
    // The drawing lambda refers to the local document, so it may be called only until this method
    // returns. Each drawing uses that one document, whatever changes in result_ meanwhile.
    showPrintPreview(
        this, doc::preparePage,
        [&document](QPagedPaintDevice& device) { doc::print(document, device); },
        doc::printName(document), QStringLiteral("Печать меню"), QStringLiteral("MenuPreview"));
}

void DishMenuWindow::askAndSave(const QString& title, const QString& filter, const QString& suffix,
                                bool (DishMenuWindow::*save)(const QString&)) {
    // Asked before the dialog, so that a refusal comes before the user has chosen a file name. The
    // save method asks again and recomputes, once the path is known.
    if (!ready())
        return;
    filedialogs::askAndSave(this, filedialogs::printoutKind(suffix), title,
                            doc::proposedFileName(QStringLiteral("Меню"), suffix), filter, suffix,
                            [this, save](const QString& path) { return (this->*save)(path); });
}
