/*
 * Does the program's reads and writes directly on the three SQLite files, as a baseline for its
 * timings. The constructor opens one connection per file; the methods take their statements from
 * slots that are filled at first use, bind new values and step through the rows. Reads put their
 * results into the stock window once showBox has made it, and writes go through one helper that
 * commits a transaction per file. Statements are run to their end or reset before a method
 * returns, because a half-read one would keep its file locked. startUp stands apart: it works on a
 * Floor of its own that is gone when it returns.
 */
#include "Floor.h"

#include "ui_FoodMain.h"

#include <QApplication>
#include <QtTest>

#include "estimate/Money.h"
#include "estimate/Report.h"

Floor::Floor(const QString& tablesDir)
    : products_(open(tablesDir + "/Products.db")), dishes_(open(tablesDir + "/Dishes.db")),
      recipes_(open(tablesDir + "/Recipes.db")) {}

void Floor::showBox() {
    shown_.show();
}

std::unique_ptr<sql::Connection> Floor::open(const QString& file) {
    auto conn = std::make_unique<sql::Connection>(file, sql::Connection::Mode::OpenExisting);
    // EXTRA makes SQLite sync the journal's directory as well as the files, so a commit survives a
    // power loss. The setting belongs to the connection and is not stored in the file, hence it is
    // made at each opening.
    conn->exec("PRAGMA synchronous = EXTRA");
    return conn;
}

// The window is handed to the caller, while the connections close on return. The Ui object may go
// too: it merely points at widgets the window owns.
void Floor::startUp(const QString& tablesDir, std::unique_ptr<QMainWindow>& window) {
    window = std::make_unique<QMainWindow>();
    Ui::TMainForm ui;
    ui.setupUi(window.get());
    Floor f(tablesDir);
    // The header and the schema: what opening a file reads at once.
    for (sql::Connection* c : {f.products_.get(), f.dishes_.get(), f.recipes_.get()}) {
        sql::Statement check(*c, "SELECT count(*) FROM sqlite_schema");
        check.step();
    }
    for (auto [conn, table] :
         {std::pair{f.products_.get(), "Products"}, {f.dishes_.get(), "Dishes"}}) {
        sql::Statement page(
            *conn, QStringLiteral("SELECT * FROM %1 ORDER BY Name_sort, Name LIMIT 40").arg(table));
        // Stepping is enough to make SQLite read the rows; their values are not needed here.
        while (page.step()) {
        }
    }
    sql::Statement first(*f.dishes_, "SELECT Name FROM Dishes ORDER BY Name_sort, Name LIMIT 1");
    if (first.step()) {
        sql::Statement lines(
            *f.recipes_, "SELECT Product, Count FROM Recipes WHERE Dish_key = ?1 ORDER BY rowid");
        // Dish_key holds the folded name, so rows that spell the dish in another letter case are
        // found too.
        lines.bind(1, sql::fold(first.text(0)));
        while (lines.step()) {
        }
    }
    window->show();
}

// Connection and text count at the first call for a slot and are ignored afterwards. Methods that
// share a slot, as switchTo and estimate share dishSt_ and linesSt_, must therefore pass the same
// text. The reset comes before any binding because SQLite refuses to bind to a statement that is
// still running.
sql::Statement& Floor::prepared(Slot& slot, sql::Connection& conn, const char* text) {
    if (!slot)
        slot = std::make_unique<sql::Statement>(conn, QString::fromUtf8(text));
    slot->reset();
    return *slot;
}

QStringList Floor::dishNames() {
    sql::Statement all(*dishes_, "SELECT Name FROM Dishes ORDER BY Name_sort, Name");
    QStringList names;
    while (all.step())
        names << all.text(0);
    return names;
}

// Returns product and quantity by turns, the flat form showRows expects. An unknown dish gives an
// empty list and leaves the grid as it was.
QStringList Floor::switchTo(const QString& name) {
    sql::Statement& dish =
        prepared(dishSt_, *dishes_, "SELECT Name, Portions, Category FROM Dishes WHERE Name = ?1");
    dish.bind(1, name);
    QStringList out;
    if (!dish.step())
        return out;
    sql::Statement& lines =
        prepared(linesSt_, *recipes_,
                 "SELECT Product, Count FROM Recipes WHERE Dish_key = ?1 ORDER BY rowid");
    // The name has to be read before the reset below, which ends the row it comes from.
    lines.bind(1, sql::fold(dish.text(0)));
    dish.reset(); // no statement holds its file's read lock between calls
    // Running until no row is left ends the read, so this statement needs no reset afterwards.
    while (lines.step())
        out << lines.text(0) << QString::number(lines.real(1));
    shown_.showRows(out);
    return out;
}

// Reads the ids of the whole category first, then fetches by id just the rows that fit the screen.
// showBox must have run before, as the grid and its model are null until then.
void Floor::showCategory(const QString& category) {
    sql::Statement& ids =
        prepared(categorySt_, *dishes_,
                 "SELECT rowid FROM Dishes WHERE Category_key = ?1 ORDER BY Name_sort, Name");
    ids.bind(1, sql::fold(category));
    std::vector<sqlite3_int64> view;
    while (ids.step())
        view.push_back(ids.int64(0));
    sql::Statement& row = prepared(dishRowSt_, *dishes_,
                                   "SELECT Name, Portions, Category FROM Dishes WHERE rowid = ?1");
    shown_.dishRows->setRowCount(0);
    // One row for every 20 pixels of height and at least one: 390 pixels give 19.
    const int screen = std::max(1, shown_.dishGrid->viewport()->height() / 20);
    QString first;
    for (size_t i = 0; i < view.size() && int(i) < screen; ++i) {
        row.reset();
        row.bindInt64(1, view[i]);
        if (!row.step())
            continue;
        if (i == 0)
            first = row.text(0);
        shown_.dishRows->appendRow({new QStandardItem(row.text(0)),
                                    new QStandardItem(QString::number(row.int64(1))),
                                    new QStandardItem(row.text(2))});
    }
    // The last fetch stopped on its row; without this reset the dishes' file would stay locked for
    // reading.
    row.reset();
    shown_.dishGrid->setCurrentIndex(shown_.dishRows->index(0, 0));
    switchTo(first);
}

// The dish must exist under exactly this name, since its row is read straight after the step. The
// rows are then priced one at a time, with one product lookup for each.
QStringList Floor::estimate(const QString& name) {
    sql::Statement& dish =
        prepared(dishSt_, *dishes_, "SELECT Name, Portions, Category FROM Dishes WHERE Name = ?1");
    dish.bind(1, name);
    dish.step();
    const int batches = estimate::batchCount(std::int32_t(dish.int64(1)), 10);
    QStringList report{estimate::report::dishLine(dish.text(0)),
                       estimate::report::portionsLine(10, batches), QString()};
    const QString dishName = dish.text(0);
    dish.reset();
    sql::Statement& lines =
        prepared(linesSt_, *recipes_,
                 "SELECT Product, Count FROM Recipes WHERE Dish_key = ?1 ORDER BY rowid");
    lines.bind(1, sql::fold(dishName));
    // Several products may share a folded name; the first in name order is taken.
    sql::Statement& product = prepared(productSt_, *products_,
                                       "SELECT Name, Unit, Price FROM Products WHERE Name_key = ?1 "
                                       "ORDER BY Name_sort, Name LIMIT 1");
    estimate::Ticks total = 0;
    while (lines.step()) {
        product.reset();
        product.bind(1, sql::fold(lines.text(0)));
        // A missing product ends the list here, and the total covers the rows before it.
        if (!product.step())
            break;
        // A row of 0.5 with 3 batches asks for 1.5.
        const double quantity = lines.real(1) * batches;
        const auto cost = estimate::costTicks(estimate::priceTicks(product.real(2)), quantity);
        total = estimate::addTicks(total, cost);
        report << estimate::report::ingredientLine(product.text(0), quantity, product.text(1), cost,
                                                   '.');
    }
    // Both may have stopped in the middle, the product on its row and the lines at a missing
    // product, so both are reset to release their files.
    product.reset();
    lines.reset();
    report << QString() << estimate::report::totalLine(total, '.');
    if (shown_.box)
        shown_.box->setPlainText(report.join(u'\n'));
    return report;
}

namespace {
// One statement with its values, as one durable transaction.
void commit(sql::Connection& conn, sql::Statement& st, const QList<Value>& values) {
    // SQLite numbers parameters from 1, so values[0] goes to ?1.
    for (qsizetype i = 0; i < values.size(); ++i)
        st.bind(int(i) + 1, values[i]);
    sql::Transaction tx(conn);
    st.run();
    tx.commit();
}
} // namespace

void Floor::storePortions(const QString& dish, int portions) {
    commit(*dishes_,
           prepared(portionsSt_, *dishes_, "UPDATE Dishes SET Portions = ?1 WHERE Name = ?2"),
           {std::int32_t(portions), dish});
}

// The two files commit separately. With the ingredient rows going first, a stop in between leaves
// a dish without rows, not rows without a dish.
void Floor::deleteDish(const QString& dish) {
    commit(*recipes_,
           prepared(deleteLinesSt_, *recipes_, "DELETE FROM Recipes WHERE Dish_key = ?1"),
           {sql::fold(dish)});
    commit(*dishes_, prepared(deleteDishSt_, *dishes_, "DELETE FROM Dishes WHERE Name = ?1"),
           {dish});
}

void Floor::renameDish(const QString& from, const QString& to) {
    commit(*dishes_,
           prepared(renameDishSt_, *dishes_, "UPDATE Dishes SET Name = ?2 WHERE Name = ?1"),
           {from, to});
    // The old folded key selects the rows, so rows in any letter case take the new name's exact
    // spelling. The values follow the parameter numbers, not their order in the text.
    commit(*recipes_,
           prepared(renameLinesSt_, *recipes_,
                    "UPDATE Recipes SET Dish = ?2, Dish_key = ?3 WHERE Dish_key = ?1"),
           {sql::fold(from), to, sql::fold(to)});
}
