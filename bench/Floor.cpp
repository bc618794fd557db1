#include "Floor.h"

#include "ui_FoodMain.h"

#include <QApplication>
#include <QHBoxLayout>

#include "Money.h"
#include "Report.h"

Floor::Floor(const QString& tablesDir)
    : products_(open(tablesDir + "/Products.db")), dishes_(open(tablesDir + "/Dishes.db")),
      recipes_(open(tablesDir + "/Recipes.db")) {}

void Floor::showBox() {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window_.get());
    grid_ = new QTableView(window_.get());
    rows_ = new QStandardItemModel(0, 2, grid_);
    grid_->setModel(rows_);
    box_ = new QPlainTextEdit(window_.get());
    box_->setReadOnly(true);
    box_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(grid_);
    layout->addWidget(box_);
    window_->resize(700, 400);
    window_->show();
    QApplication::processEvents();
}

std::unique_ptr<sql::Connection> Floor::open(const QString& file) {
    auto conn = std::make_unique<sql::Connection>(file, sql::Connection::Mode::OpenExisting);
    conn->exec("PRAGMA synchronous = EXTRA");
    return conn;
}

void Floor::startUp(const QString& tablesDir, std::unique_ptr<QMainWindow>& window) {
    window = std::make_unique<QMainWindow>();
    Ui::TMainForm ui;
    ui.setupUi(window.get());
    Floor f(tablesDir);
    for (sql::Connection* c : {f.products_.get(), f.dishes_.get(), f.recipes_.get()}) {
        sql::Statement check(*c, "PRAGMA quick_check");
        check.step();
    }
    for (auto [conn, table] :
         {std::pair{f.products_.get(), "Products"}, {f.dishes_.get(), "Dishes"}}) {
        sql::Statement page(*conn,
                            QStringLiteral("SELECT * FROM %1 ORDER BY Name LIMIT 40").arg(table));
        while (page.step()) {
        }
    }
    sql::Statement first(*f.dishes_, "SELECT Name FROM Dishes ORDER BY Name LIMIT 1");
    if (first.step()) {
        sql::Statement lines(
            *f.recipes_,
            "SELECT Product, Count FROM Recipes WHERE casefold(Dish) = ?1 ORDER BY rowid");
        lines.bind(1, sql::fold(first.text(0)));
        while (lines.step()) {
        }
    }
    window->show();
    QApplication::processEvents();
}

QStringList Floor::dishNames() {
    sql::Statement all(*dishes_, "SELECT Name FROM Dishes ORDER BY Name");
    QStringList names;
    while (all.step())
        names << all.text(0);
    return names;
}

QStringList Floor::switchTo(const QString& name) {
    sql::Statement dish(*dishes_, "SELECT Name, Portions, Category FROM Dishes WHERE Name = ?1");
    dish.bind(1, name);
    QStringList out;
    if (!dish.step())
        return out;
    sql::Statement lines(
        *recipes_, "SELECT Product, Count FROM Recipes WHERE casefold(Dish) = ?1 ORDER BY rowid");
    lines.bind(1, sql::fold(dish.text(0)));
    while (lines.step())
        out << lines.text(0) << QString::number(lines.real(1));
    if (rows_) {
        rows_->setRowCount(0);
        for (qsizetype i = 0; i + 1 < out.size(); i += 2)
            rows_->appendRow({new QStandardItem(out[i]), new QStandardItem(out[i + 1])});
        grid_->setCurrentIndex(rows_->index(0, 0));
    }
    return out;
}

QStringList Floor::estimate(const QString& name) {
    sql::Statement dish(*dishes_, "SELECT Name, Portions FROM Dishes WHERE Name = ?1");
    dish.bind(1, name);
    dish.step();
    const int batches = estimate::batchCount(std::int32_t(dish.int64(1)), 10);
    QStringList report{estimate::report::dishLine(dish.text(0)),
                       estimate::report::portionsLine(10, batches), QString()};
    sql::Statement lines(
        *recipes_, "SELECT Product, Count FROM Recipes WHERE casefold(Dish) = ?1 ORDER BY rowid");
    lines.bind(1, sql::fold(name));
    sql::Statement product(
        *products_,
        "SELECT Name, Unit, Price FROM Products WHERE casefold(Name) = ?1 ORDER BY Name LIMIT 1");
    estimate::Ticks total = 0;
    while (lines.step()) {
        product.reset();
        product.bind(1, sql::fold(lines.text(0)));
        if (!product.step())
            break;
        const double quantity = lines.real(1) * batches;
        const auto cost = estimate::costTicks(estimate::priceTicks(product.real(2)), quantity);
        total = estimate::addTicks(total, cost);
        report << estimate::report::ingredientLine(product.text(0), quantity, product.text(1), cost,
                                                   '.');
    }
    report << QString() << estimate::report::totalLine(total, '.');
    if (box_)
        box_->setPlainText(report.join(u'\n'));
    return report;
}

namespace {
// One statement with its values, as one durable transaction.
void commit(sql::Connection& conn, const char* text, const QList<Value>& values) {
    sql::Statement st(conn, QString::fromUtf8(text));
    for (qsizetype i = 0; i < values.size(); ++i)
        st.bind(int(i) + 1, values[i]);
    sql::Transaction tx(conn);
    st.run();
    tx.commit();
}
} // namespace

void Floor::storePortions(const QString& dish, int portions) {
    commit(*dishes_, "UPDATE Dishes SET Portions = ?1 WHERE Name = ?2",
           {std::int32_t(portions), dish});
}

void Floor::deleteDish(const QString& dish) {
    commit(*recipes_, "DELETE FROM Recipes WHERE casefold(Dish) = ?1", {sql::fold(dish)});
    commit(*dishes_, "DELETE FROM Dishes WHERE Name = ?1", {dish});
}

void Floor::renameDish(const QString& from, const QString& to) {
    commit(*dishes_, "UPDATE Dishes SET Name = ?2 WHERE Name = ?1", {from, to});
    commit(*recipes_, "UPDATE Recipes SET Dish = ?2 WHERE casefold(Dish) = ?1",
           {sql::fold(from), to});
}
