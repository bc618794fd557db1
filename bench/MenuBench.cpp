/*
 * Adds the menu's dishes to the tables, works out a shopping list over them with plain statements,
 * and times how long the menu window and a stock counterpart take to open. Floor::shoppingList
 * gathers scaled rows per dish, looks the products up together, lets keepFirst settle names that
 * differ in letter case, and leaves summing and text to report. Those last two know nothing of the
 * database, so a floor with another source of rows can share them. The timing functions differ in
 * what they build; closing a window is left out of the measured time in both.
 */
#include "MenuBench.h"

#include "dishmenu/DishMenuWindow.h"
#include "estimate/Builder.h"
#include "estimate/Report.h"
#include "sqlite/Connection.h"
#include "sqlite/SqliteEngine.h"

#include <QComboBox>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringListModel>
#include <QVBoxLayout>
#include <vector>

namespace menubench {

// Finds the product names first, then writes the dishes and their ingredient rows in one
// transaction per file. The catalogue must hold at least one product, because menuProduct takes a
// remainder by its size.
QStringList addDishes(const QString& tablesDir, int dishes, int rows) {
    // The products the rows name, by their place in the catalogue; only those
    // are kept, so that the process measured holds no copy of the catalogue.
    sql::Connection products(tablesDir + "/Products.db", sql::Connection::Mode::OpenExisting);
    qsizetype productCount = 0;
    {
        sql::Statement count(products, "SELECT count(*) FROM Products");
        count.step();
        productCount = qsizetype(count.int64(0));
    }
    // Dish 2, row 3 gives 2 * 31 + 3 * 97 = 353, which is place 153 among 200 products.
    auto place = [&](int d, int r) { return menuProduct(d, r, productCount); };
    // The keys are entered with empty names first, so the scan below can tell which places are
    // wanted. Places that come up twice share one entry.
    QHash<qsizetype, QString> names;
    for (int d = 0; d < dishes; ++d)
        for (int r = 0; r < rows; ++r)
            names.insert(place(d, r), QString());
    {
        sql::Statement all(products, "SELECT Name FROM Products ORDER BY rowid");
        // The counter is the position in rowid order, not the rowid itself, so gaps in the rowids
        // do no harm.
        for (qsizetype i = 0; all.step(); ++i)
            if (const auto it = names.find(i); it != names.end())
                *it = all.text(0);
    }
    sql::Connection dishTable(tablesDir + "/Dishes.db", sql::Connection::Mode::OpenExisting);
    sql::Connection recipes(tablesDir + "/Recipes.db", sql::Connection::Mode::OpenExisting);
    QStringList made;
    {
        sql::Transaction tx(dishTable);
        sql::Statement insert(dishTable,
                              "INSERT INTO Dishes (Name, Portions, Category) VALUES (?1, ?2, ?3)");
        for (int d = 0; d < dishes; ++d) {
            const QString name = menuDish(d);
            insert.reset();
            insert.bind(1, name);
            // Portions run from 2 to 6: dish 7 gets 2 + 7 % 5 = 4.
            insert.bind(2, std::int32_t(2 + d % 5));
            insert.bind(3, "второе");
            insert.run();
            made << name;
        }
        tx.commit();
    }
    sql::Transaction tx(recipes);
    sql::Statement insert(recipes,
                          "INSERT INTO Recipes (Dish, Product, Count) VALUES (?1, ?2, ?3)");
    for (int d = 0; d < dishes; ++d) {
        for (int r = 0; r < rows; ++r) {
            insert.reset();
            insert.bind(1, made[d]);
            // Lower case makes the lookup depend on folded names, as the catalogue mixes its
            // spellings.
            insert.bind(2, names.value(place(d, r)).toLower());
            // Quantities run from 0.125 to 1.125 in eighths: dish 4, row 6 gets 0.125 * (1 + 10 %
            // 9) = 0.25.
            insert.bind(3, 0.125 * (1 + (d + r) % 9));
            insert.run();
        }
    }
    tx.commit();
    return made;
}

Floor::Floor(const QString& tablesDir)
    : products_(tablesDir + "/Products.db", sql::Connection::Mode::OpenExisting),
      dishes_(tablesDir + "/Dishes.db", sql::Connection::Mode::OpenExisting),
      recipes_(tablesDir + "/Recipes.db", sql::Connection::Mode::OpenExisting) {}

// The batches for `persons` scale each row as it is read. A dish named twice in the menu counts
// twice, while `wanted` holds its products once.
QStringList Floor::shoppingList(const QStringList& menu, int persons, QPlainTextEdit* box) {
    // Each dish's portions and rows, then every product wanted in one statement.
    sql::Statement dish(dishes_, "SELECT Portions FROM Dishes WHERE Name = ?1");
    sql::Statement lines(recipes_,
                         "SELECT Product, Count FROM Recipes WHERE Dish_key = ?1 ORDER BY rowid");
    std::vector<std::vector<Row>> dishes;
    QSet<QString> wanted;
    for (const QString& name : menu) {
        // The entry is made before the lookup, so an unknown dish keeps its place in the menu as
        // an empty list of rows.
        dishes.emplace_back();
        dish.reset();
        dish.bind(1, name);
        if (!dish.step())
            continue;
        const int batches = estimate::batchCount(std::int32_t(dish.int64(0)), persons);
        lines.reset();
        lines.bind(1, sql::fold(name));
        while (lines.step()) {
            const QString folded = sql::fold(lines.text(0));
            dishes.back().push_back({folded, lines.real(1) * batches});
            wanted.insert(folded);
        }
    }
    QJsonArray names;
    for (const QString& name : wanted)
        names.append(name);
    // The names travel as one JSON array, so a single parameter serves any number of them. In
    // SQLite, CROSS JOIN fixes the order of the loops: the array outside, a lookup by Name_key
    // inside.
    sql::Statement product(products_, "SELECT p.Name, p.Unit, p.Price FROM json_each(?1) AS j "
                                      "CROSS JOIN Products AS p ON p.Name_key = j.value");
    product.bind(1, QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)));
    Products found;
    while (product.step())
        keepFirst(found, product.text(0), product.text(1), product.real(2));
    return report(dishes, found, box);
}

// Compares the UTF-8 bytes, so the choice does not depend on the order in which products arrive.
// Of "мука 1" and "МУКА 1" the second stays, because capital М is the bytes D0 9C and small м is
// D0 BC.
void keepFirst(Products& found, const QString& name, const QString& unit, double price) {
    const QString folded = sql::fold(name);
    const auto it = found.constFind(folded);
    if (it == found.constEnd() || name.toUtf8() < it->name.toUtf8())
        found.insert(folded, {name, unit, estimate::priceTicks(price)});
}

// Merges rows that lead to the same product into one item, listed in the order of first use. The
// dishes' own order thus decides the order of the lines.
QStringList report(const std::vector<std::vector<Row>>& dishes, const Products& found,
                   QPlainTextEdit* box) {
    struct Item {
        QString name, unit;
        double quantity;
        estimate::Ticks cost;
    };
    std::vector<Item> items;
    // Maps a product's name to its index in `items`; an index stays valid when the vector grows, a
    // pointer would not.
    QHash<QString, size_t> at;
    estimate::Ticks total = 0;
    for (const auto& rows : dishes) {
        for (const Row& row : rows) {
            const auto p = found.constFind(row.folded);
            // Leaves the inner loop alone: the rows already counted stay, and the next dish goes
            // on as usual.
            if (p == found.constEnd())
                break;
            const auto cost = estimate::costTicks(p->price, row.quantity);
            auto it = at.constFind(p->name);
            if (it == at.constEnd()) {
                // The size is taken before the push below, so it is the index of the item about to
                // be added.
                it = at.insert(p->name, items.size());
                items.push_back({p->name, p->unit, 0, 0});
            }
            items[*it].quantity += row.quantity;
            // The same row cost goes to the item and to the total, which keeps the printed lines
            // and the sum in step.
            items[*it].cost = estimate::addTicks(items[*it].cost, cost);
            total = estimate::addTicks(total, cost);
        }
    }
    QStringList lines;
    for (const Item& i : items)
        lines << estimate::report::ingredientLine(i.name, i.quantity, i.unit, i.cost, '.');
    lines << QString() << estimate::report::totalLine(total, '.');
    if (box)
        box->setPlainText(lines.join(u'\n'));
    return lines;
}

// A run covers making the window, showing it and its first paint. The previous window is destroyed
// in the untimed preparation, and the last one on return.
measure::Stats openMenu(menu::Tables tables, const QString& tablesDir, int reps) {
    std::unique_ptr<DishMenuWindow> window;
    return measure::timeMs(
        reps,
        [&](int) {
            window = std::make_unique<DishMenuWindow>(tables, tablesDir, '.', nullptr);
            window->show();
            measure::untilPainted(window.get());
        },
        [&](int) { window.reset(); });
}

// The names are read inside the timed part, after the widgets are made, so the measured time
// includes the query behind `names`.
measure::Stats namesWindowFloor(int reps, const std::function<QStringList()>& names) {
    std::unique_ptr<QWidget> window;
    return measure::timeMs(
        reps,
        [&](int) {
            window = std::make_unique<QWidget>();
            window->resize(760, 560);
            auto* layout = new QVBoxLayout(window.get());
            // A stock box as light as it comes: a plain list of names, as wide as its minimum.
            auto* box = new QComboBox(window.get());
            box->setMinimumContentsLength(24);
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            layout->addWidget(box);
            layout->addStretch(1);
            box->setModel(new QStringListModel(names(), box));
            window->show();
            measure::untilPainted(window.get());
        },
        [&](int) { window.reset(); });
}

// The connection and the prepared statement are made once, outside the timing; a run pays for
// reading the names and for the window.
measure::Stats openMenuFloor(const QString& tablesDir, int reps) {
    sql::Connection dishes(tablesDir + "/Dishes.db", sql::Connection::Mode::OpenExisting);
    sql::Statement names(dishes, "SELECT Name FROM Dishes ORDER BY Name_sort, Name");
    return namesWindowFloor(reps, [&] {
        QStringList list;
        // The runs share this statement, so each rewinds it to start again from the first name.
        names.reset();
        while (names.step())
            list << names.text(0);
        return list;
    });
}

} // namespace menubench
