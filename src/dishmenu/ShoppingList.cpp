/*
 * Turns the entries of a menu into a result per dish and a shopping list summed by product, and
 * renders that result as a document or as plain text. compute() takes the dishes in menu order;
 * one that fails keeps its place with an error text but adds nothing to the items or the total.
 * document() and text() work from the finished Result alone, without reading the tables, and both
 * check a dish's error before using its figures.
 */
#include "dishmenu/ShoppingList.h"

#include "csvfile/CsvWriter.h"
#include "estimate/ArithmeticError.h"
#include "estimate/Report.h"
#include "export/EstimateDocument.h"
#include "kitchen/Definitions.h"
#include "kitchen/StoredDishes.h"

#include <QHash>

namespace menu {

using estimate::Ticks;

// Keeps references only: the tables belong to the caller and must outlive the catalogue.
Catalogue::Catalogue(Table& products, Table& dishes, Table& recipes)
    : products_(products), dishes_(dishes), recipes_(recipes) {}

// Opens nothing itself. The first closed table is named in the exception, which the window's
// constructor turns into its opening error.
void Catalogue::open() {
    for (Table* t : {&products_, &dishes_, &recipes_})
        if (!t->isOpen())
            throw DatabaseError(DatabaseError::Kind::General,
                                QStringLiteral("таблица %1 не открыта").arg(t->name()));
}

QStringList Catalogue::dishNames() {
    QStringList names;
    const std::vector<Value> stored = dishes_.readColumn(kitchen::dish::Name);
    names.reserve(qsizetype(stored.size()));
    for (const Value& name : stored)
        names << name.asString();
    return names;
}

bool Catalogue::holdDish(const QString& dish) {
    return dishes_.holdMatching(kitchen::dish::Name, Value(dish), false);
}

// A dish listed twice gives two results, and its ingredients are counted twice.
Result Catalogue::compute(const std::vector<Entry>& menu, QChar decimal) {
    QStringList names;
    for (const Entry& entry : menu)
        names << entry.dish;
    const kitchen::StoredDishes stored(dishes_, recipes_, products_, names);
    Result out;
    // Maps a product to its index in out.items. An index stays good when push_back() moves the
    // vector's storage, where a pointer would not.
    QHash<QString, size_t> place;
    for (const Entry& entry : menu) {
        DishResult dish;
        dish.dish = entry.dish;
        dish.persons = entry.persons;
        const kitchen::WalkedDish walked = stored.walk(entry.dish, entry.persons, decimal);
        dish.error = walked.error;
        // The batches are taken whenever lines exist, even beside an error; readers look at the
        // error first. The code below, in turn, counts on lines being there whenever the error is
        // empty.
        if (walked.lines)
            dish.batches = walked.lines->estimate().batches();
        if (dish.error.isEmpty()) {
            const estimate::Builder* estimate = &walked.lines->estimate();
            dish.cost = estimate->total();
            // Every sum checked first: a sum out of range leaves the dish out, whole.
            try {
                const Ticks total = estimate::addTicks(out.total, estimate->total());
                // What each product would cost with this dish added, tried out before out is
                // changed. If flour stands at 500 and the dish has two flour lines of 200 and 100,
                // its sum goes 500, 700, 800. Should any step throw, out.items and out.total are
                // as they were.
                QHash<QString, Ticks> sums;
                for (const estimate::Line& line : estimate->lines()) {
                    auto it = sums.find(line.product);
                    if (it == sums.end()) {
                        const auto at = place.constFind(line.product);
                        it = sums.insert(line.product,
                                         at == place.constEnd() ? 0 : out.items[*at].cost);
                    }
                    *it = estimate::addTicks(*it, line.cost);
                }
                // The second pass repeats additions the first has already checked, so the plain +=
                // on cost cannot leave the range.
                for (const estimate::Line& line : estimate->lines()) {
                    auto it = place.constFind(line.product);
                    if (it == place.constEnd()) {
                        // The index is taken before the push, when size() is the place the new
                        // item will get. Unit and price come from the first line that names the
                        // product; quantity and cost start at 0 and are added just below, like
                        // those of any later line.
                        it = place.insert(line.product, out.items.size());
                        out.items.push_back({line.product, 0, line.unit, line.price, 0});
                    }
                    Item& item = out.items[*it];
                    item.quantity += line.quantity;
                    item.cost += line.cost;
                }
                out.total = total;
            } catch (const estimate::ArithmeticError& e) {
                // cost and batches are already filled in by now, so the error text alone marks
                // this dish as left out.
                dish.error = e.message();
            }
        }
        // Pushed with or without an error, so dishes[r] always answers menu[r].
        out.dishes.push_back(dish);
    }
    return out;
}

namespace {

// showResult() in the window spells out the same sentence for its notes; a change of wording has
// to be made in both.
QString leftOut(const DishResult& d) {
    return QStringLiteral("%1: %2; блюдо не вошло в список покупок").arg(d.dish, d.error);
}

} // namespace

// In the grid a failed dish shows only a short word for its cost; the reason goes into the notes.
doc::Document document(const Result& result, QChar decimal) {
    doc::Document d;
    d.title = QStringLiteral("Меню: список покупок");
    d.facts << std::pair(QStringLiteral("Блюд в меню"), QString::number(result.dishes.size()));
    doc::Grid dishes;
    dishes.caption = QStringLiteral("Блюда");
    dishes.headers = {QStringLiteral("Блюдо"), QStringLiteral("Персон"), QStringLiteral("Партий"),
                      QStringLiteral("Стоимость, руб")};
    dishes.numericColumns = {1, 2, 3};
    for (const DishResult& r : result.dishes) {
        dishes.rows << QStringList{r.dish, QString::number(r.persons),
                                   r.error.isEmpty() ? QString::number(r.batches) : QString(),
                                   r.error.isEmpty() ? doc::money(r.cost, decimal)
                                                     : QStringLiteral("ошибка")};
        if (!r.error.isEmpty())
            d.notes << leftOut(r);
    }
    d.grids << dishes;
    doc::Grid list;
    list.caption = QStringLiteral("Список покупок");
    list.headers = doc::shoppingHeaders();
    // Zero-based: quantity, price and cost. Product and unit stay text, as in
    // ShoppingListModel::data().
    list.numericColumns = {1, 3, 4};
    for (const Item& i : result.items)
        list.rows << QStringList{i.product, csvfile::writtenNumber(i.quantity, decimal), i.unit,
                                 doc::price(i.price, decimal), doc::money(i.cost, decimal)};
    // The three empty cells put the total under the cost, the fifth column; a change of columns
    // must be matched here, in the rows and in the model.
    list.footer = {QStringLiteral("Итого"), QString(), QString(), QString(),
                   doc::money(result.total, decimal)};
    d.grids << list;
    return d;
}

QString text(const Result& result, QChar decimal) {
    QStringList lines{QStringLiteral("МЕНЮ")};
    for (const DishResult& r : result.dishes) {
        if (r.error.isEmpty())
            lines << QStringLiteral("%1: %2 персон, партий %3, %4 руб")
                         .arg(r.dish)
                         .arg(r.persons)
                         .arg(r.batches)
                         .arg(estimate::formatMoney(r.cost, 0, decimal));
        else
            lines << leftOut(r);
    }
    // This separator and the total line are written even when no dish made it into the list.
    lines << QString();
    for (const Item& i : result.items)
        lines << estimate::report::ingredientLine(i.product, i.quantity, i.unit, i.cost, decimal);
    lines << QString() << estimate::report::totalLine(result.total, decimal);
    return lines.join(u'\n');
}

} // namespace menu
