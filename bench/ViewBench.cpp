/*
 * Times three things a user does in the form, dropping down a lookup, typing a letter in it and
 * walking down the products grid, and the same on stock Qt widgets as a floor. Each measure of the
 * form brings up its page, acts through the widgets' own calls or key events and waits for the
 * paint. The floors that are given a tables folder read Products.db and pass the data to the Stock
 * functions, which do the timing and take data from any source.
 */
#include "ViewBench.h"

#include "FoodMain/FoodMain.h"
#include "dbctrls/DBGrid.h"
#include "dbctrls/DBLookupComboBox.h"
#include "sqlite/Connection.h"
#include "text/SortKey.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QStringListModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <vector>

namespace viewbench {

namespace {

// The first letters of the catalogue's names, in turn.
const QString letters = QStringLiteral("мяскгрлчтпв");

// The letter travels as the event's text with key code 0, so no keyboard layout is involved;
// sendEvent returns only once the event is handled.
void typeKey(QWidget* w, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

void showPage(QWidget& form, int page) {
    form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(page);
    QApplication::processEvents();
}

QStringList productNames(const QString& tablesDir) {
    sql::Connection conn(tablesDir + "/Products.db", sql::Connection::Mode::OpenExisting);
    // Name breaks ties between equal sort keys, which keeps the order the same from run to run.
    sql::Statement all(conn, "SELECT Name FROM Products ORDER BY Name_sort, Name");
    QStringList names;
    while (all.step())
        names << all.text(0);
    return names;
}

} // namespace

// A stock combo box as the lookup is set up: its list drops down seven rows high.
std::unique_ptr<QComboBox> stockBox(const QStringList& names) {
    auto box = std::make_unique<QComboBox>();
    box->setMaxVisibleItems(7);
    // Without this, styles that open the list as a menu would ignore the limit of seven rows.
    box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    auto* view = new QListView(box.get());
    // One row is measured instead of all, which counts with a large catalogue; the size policy
    // below likewise spares measuring each name.
    view->setUniformItemSizes(true);
    box->setView(view);
    box->setModel(new QStringListModel(names, box.get()));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    box->resize(box->sizeHint());
    box->show();
    if (!QTest::qWaitForWindowExposed(box.get()))
        qFatal("the stock box did not show");
    return box;
}

namespace {

// The rows of a table in a plain model: every value read once, as text.
class PlainModel : public QAbstractTableModel {
public:
    PlainModel(std::vector<QStringList> rows, QStringList titles, QObject* parent)
        : QAbstractTableModel(parent), rows_(std::move(rows)), titles_(std::move(titles)) {}
    // A valid parent is a cell, and the cells of a table have no children.
    int rowCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& p = {}) const override {
        return p.isValid() ? 0 : int(titles_.size());
    }
    QVariant data(const QModelIndex& i, int role) const override {
        return role == Qt::DisplayRole ? QVariant(rows_[size_t(i.row())].value(i.column()))
                                       : QVariant();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? QVariant(titles_.value(s)) : QVariant();
    }

private:
    std::vector<QStringList> rows_;
    QStringList titles_;
};

} // namespace

measure::Stats lookupOpen(QWidget& form, Table& recipes, int reps) {
    showPage(form, 1);
    auto* box = form.findChild<DBLookupComboBox*>("DBLookupComboBox1");
    return measure::timeMs(
        reps,
        [&](int) {
            box->showPopup();
            measure::untilPainted(box->view()->viewport());
        },
        [&](int i) {
            box->hidePopup();
            QApplication::processEvents();
            // Moves to another record between openings: with 3 rows the moves go 0, 1, 2, 0. An
            // empty table is skipped, as a remainder by 0 is undefined.
            if (recipes.rowCount() > 0)
                recipes.moveToRow(i % recipes.rowCount());
            QApplication::processEvents();
        });
}

measure::Stats lookupOpenFloor(const QString& tablesDir, int reps) {
    return lookupOpenStock(productNames(tablesDir), reps);
}

measure::Stats lookupOpenStock(const QStringList& names, int reps) {
    auto box = stockBox(names);
    return measure::timeMs(
        reps,
        [&](int) {
            box->showPopup();
            measure::untilPainted(box->view()->viewport());
        },
        [&](int i) {
            box->hidePopup();
            // Jumps about the list rather than stepping through it: with 10000 names, 0, 7919,
            // 5838. The product is widened so that it cannot overflow an int, and `names` must not
            // be empty.
            box->setCurrentIndex(int((qint64(i) * 7919) % names.size()));
            QApplication::processEvents();
        });
}

measure::Stats typeAhead(QWidget& form, Table& recipes, int reps) {
    showPage(form, 1);
    auto* box = form.findChild<DBLookupComboBox*>("DBLookupComboBox1");
    box->setFocus();
    return measure::timeMs(
        reps,
        [&](int i) {
            // The 11 letters come round again, so i = 11 types the first.
            typeKey(box, letters.mid(i % letters.size(), 1));
            measure::untilPainted(box);
        },
        [&](int) {
            // The pick is not posted: drop it, and forget what was typed.
            if (recipes.state() != Table::State::Browse)
                recipes.cancel();
            // Left in place, the typed letter would be extended by the next: м and then я would
            // make мя.
            while (!box->typedText().isEmpty())
                QTest::keyClick(box, Qt::Key_Backspace);
            QApplication::processEvents();
        });
}

measure::Stats typeAheadFloor(const QString& tablesDir, int reps) {
    sql::Connection conn(tablesDir + "/Products.db", sql::Connection::Mode::OpenExisting);
    sql::Statement first(conn, "SELECT Name FROM Products WHERE Name_sort >= ?1 AND "
                               "Name_sort < ?2 ORDER BY Name_sort, Name LIMIT 1");
    // Upper bound of the prefix range: a key that starts with `low` and goes on with a lower
    // character sorts below `low` plus this highest code point.
    static constexpr char32_t highest = 0x10FFFF;
    return typeAheadStock(productNames(tablesDir), reps, [&](const QString& letter) {
        const QString low = sortKey(letter);
        // SQLite refuses to bind to a statement in the middle of its rows, so it is reset first.
        first.reset();
        first.bind(1, low);
        first.bind(2, low + QString::fromUcs4(&highest, 1));
        QString found;
        if (first.step())
            found = first.text(0);
        // Ends the read, so that the statement is not left open while the box paints.
        first.reset();
        return found;
    });
}

measure::Stats typeAheadStock(const QStringList& names, int reps,
                              const std::function<QString(const QString&)>& firstMatch) {
    auto box = stockBox(names);
    // Built before the timing, so that finding a row costs one hash lookup; of equal names the
    // last row wins.
    QHash<QString, int> rowOf;
    for (int r = 0; r < names.size(); ++r)
        rowOf.insert(names[r], r);
    return measure::timeMs(reps, [&](int i) {
        const QString found = firstMatch(letters.mid(i % letters.size(), 1));
        // A null string stands for no match and leaves the selection as it was.
        if (!found.isNull())
            box->setCurrentIndex(rowOf.value(found, -1));
        measure::untilPainted(box.get());
    });
}

measure::Stats gridWalk(QWidget& form, Table& products, int steps) {
    showPage(form, 0);
    auto* grid = form.findChild<DBGrid*>("DBGrid1");
    // The walk starts at the top, where the stock grid starts too.
    products.first();
    grid->setFocus();
    QApplication::processEvents();
    return measure::timeMs(steps, [&](int) {
        QTest::keyClick(grid, Qt::Key_Down);
        measure::untilPainted(grid->viewport());
    });
}

QStringList gridFields(QWidget& form) {
    DBGridModel* model = form.findChild<DBGrid*>("DBGrid1")->gridModel();
    QStringList fields;
    for (int c = 0; c < model->columnCount(); ++c)
        fields << model->column(c).field;
    return fields;
}

measure::Stats gridWalkFloor(QWidget& form, const QString& tablesDir, int steps) {
    QStringList columns;
    for (const QString& f : gridFields(form))
        columns << sql::quoted(f);
    std::vector<QStringList> rows;
    {
        // The scope closes the database before the walk is timed.
        sql::Connection conn(tablesDir + "/Products.db", sql::Connection::Mode::OpenExisting);
        sql::Statement all(conn, QStringLiteral("SELECT %1 FROM Products ORDER BY Name_sort, Name")
                                     .arg(columns.join(',')));
        while (all.step()) {
            QStringList row;
            for (int c = 0; c < columns.size(); ++c)
                row << all.text(c);
            rows.push_back(row);
        }
    }
    return gridWalkStock(form, std::move(rows), steps);
}

// `rows` must hold their values in the order of the grid's columns, since titles and widths are
// matched to them by position.
measure::Stats gridWalkStock(QWidget& form, std::vector<QStringList> rows, int steps) {
    showPage(form, 0); // the stock grid takes the size the products grid has there
    auto* grid = form.findChild<DBGrid*>("DBGrid1");
    DBGridModel* model = grid->gridModel();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->column(c).title;
    QTableView view;
    // The view is the model's parent and destroys it along with itself.
    view.setModel(new PlainModel(std::move(rows), titles, &view));
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    // Row height and header width are copied from the form's grid, so that the stock grid has
    // about as many cells to paint.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    view.verticalHeader()->setFixedWidth(grid->verticalHeader()->width());
    // The view has columns only once the model is set, so the widths come after it.
    for (int c = 0; c < model->columnCount(); ++c)
        view.setColumnWidth(c, grid->columnWidth(c));
    view.resize(grid->size());
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        qFatal("the stock grid did not show");
    view.setCurrentIndex(view.model()->index(0, 0));
    view.setFocus();
    QApplication::processEvents();
    return measure::timeMs(steps, [&](int) {
        QTest::keyClick(&view, Qt::Key_Down);
        measure::untilPainted(view.viewport());
    });
}

} // namespace viewbench
