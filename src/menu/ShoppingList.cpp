/*
 * Prices a menu of dishes and merges their ingredients into one shopping list. After open, compute
 * reads the menu's recipe rows and products in bulk if it can, walks each entry into an estimate,
 * and adds the lines of the good ones to the items and the total. When the bulk read is not
 * possible, the same walk looks products up row by row. The finished result goes to document for
 * tables or to text for plain lines; both show a failed dish with its reason.
 */
#include "ShoppingList.h"

#include "DatabaseError.h"
#include "EstimateDocument.h"
#include "Report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace menu {

using estimate::Ticks;

// Only keeps the folder; open must be called before anything is read.
Catalogue::Catalogue(const QString& tablesDir) : dir_(tablesDir) {}

Catalogue::~Catalogue() = default;

void Catalogue::open() {
    products_.setTablePath(dir_ + QStringLiteral("/Products"));
    dishes_.setTablePath(dir_ + QStringLiteral("/Dishes"));
    recipes_.setTablePath(dir_ + QStringLiteral("/Recipes"));
    // The filter is on before the table opens; from then on only its value changes, one dish at a
    // time.
    recipes_.setFiltered(true);
    recipes_.setFilter(QStringLiteral("Dish"), QString());
    for (Table* t : {&products_, &dishes_, &recipes_})
        t->open();
    try {
        // A second connection to the products file, used for the bulk query alone. The tables are
        // already open, so failing here costs speed and not function.
        productFile_ = std::make_unique<sql::Connection>(products_.fileName(),
                                                         sql::Connection::Mode::OpenExisting);
        // The file's folded key of the name, where it keeps one (under an index).
        sql::Statement key(*productFile_, QStringLiteral("SELECT count(*) FROM "
                                                         "pragma_table_info('Products') WHERE "
                                                         "name = 'Name_key' AND type = 'TEXT'"));
        // A stored key column can be matched directly, while casefold has to be computed from the
        // name. Either way the query compares with names folded by sql::fold.
        nameKey_ = key.step() && key.int64(0) > 0 ? QStringLiteral("p.Name_key")
                                                  : QStringLiteral("casefold(p.Name)");
    } catch (const DatabaseError&) {
        productFile_.reset(); // the look-ups go through the table
    }
}

// Fills rows_ with the recipe rows by dish and found_ with the products by folded name. False
// means that compute must look products up row by row; where reading was begun and given up, both
// are empty then.
bool Catalogue::readProducts(const std::vector<Entry>& menu) {
    rows_.clear();
    found_.clear();
    if (!productFile_)
        return false;
    // Each dish's rows once, through the table.
    QSet<QString> wanted;
    const int product = recipes_.fieldByName(QStringLiteral("Product")).index();
    const int count = recipes_.fieldByName(QStringLiteral("Count")).index();
    for (const Entry& entry : menu) {
        // A dish listed twice, say for 4 and for 10 persons, has the same rows, so they are read
        // once.
        if (rows_.contains(entry.dish))
            continue;
        recipes_.setFilter(QStringLiteral("Dish"), entry.dish);
        auto& rows = rows_[entry.dish];
        for (int r = 0; r < recipes_.rowCount(); ++r) {
            const Value p = recipes_.rowValue(r, product);
            const Value c = recipes_.rowValue(r, count);
            if (p.isNull() || c.isNull()) {
                rows_.clear(); // left to the row-by-row walk, which says what is wrong
                // rows refers into the hash just cleared, so nothing may touch it after this
                // point.
                return false;
            }
            rows.append({p.asString(), c.asDouble()});
            // A set of folded names: "Мука" in one dish and "мука" in another ask for one product.
            wanted.insert(sql::fold(p.asString()));
        }
    }
    QJsonArray names;
    for (const QString& name : wanted)
        names.append(name);
    try {
        // All names travel as one JSON array in a single parameter, so the statement is the same
        // for any number of them. CROSS JOIN makes SQLite take the names as the outer loop and
        // look up products for each, not the reverse.
        sql::Statement st(*productFile_,
                          QStringLiteral("SELECT p.Name, p.Unit, p.Price FROM json_each(?1) AS j "
                                         "CROSS JOIN Products AS p ON %1 = j.value")
                              .arg(nameKey_));
        st.bind(1, Value(QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact))));
        // Every wanted name gets an empty entry first; those still empty after the query are the
        // missing products.
        for (const QString& name : wanted)
            found_.insert(name, std::nullopt);
        while (st.step()) {
            const QString name = st.text(0);
            // The first in the table's order: the least name, byte by byte.
            auto& slot = found_[sql::fold(name)];
            // Names differing only in case fold to one slot. "Мука" starts with bytes D0 9C and
            // "мука" with D0 BC, so "Мука" wins whatever order the rows arrive in.
            if (!slot || name.toUtf8() < slot->name.toUtf8())
                slot = Product{name, st.isNull(1) ? QString() : st.text(1), st.real(2)};
        }
    } catch (const DatabaseError&) {
        rows_.clear();
        found_.clear();
        return false;
    }
    return true;
}

QStringList Catalogue::dishNames() {
    // Read anew, so the list follows what is stored now.
    dishes_.refresh();
    QStringList names;
    const int name = dishes_.fieldByName(QStringLiteral("Name")).index();
    for (int r = 0; r < dishes_.rowCount(); ++r)
        names << dishes_.rowValue(r, name).asString();
    return names;
}

// Prices one entry, by whichever source compute has chosen. A failure is written to result.error;
// the builder returned then holds the lines so far, or there is none when it failed before being
// created. cost is set only when the total was reached.
std::optional<estimate::Builder> Catalogue::walk(const Entry& entry, DishResult& result,
                                                 QChar decimal) {
    std::optional<estimate::Builder> estimate;
    try {
        // The dish must match in letter case, while products further down are found with case
        // ignored.
        const int row = dishes_.findRow(QStringLiteral("Name"), Value(entry.dish), false);
        if (row < 0)
            throw DatabaseError(QStringLiteral("Нет такого блюда: ") + entry.dish);
        const std::int32_t portions =
            dishes_.rowValue(row, dishes_.fieldByName(QStringLiteral("Portions")).index()).asInt();
        estimate.emplace(portions, entry.persons, decimal);
        result.batches = estimate->batches();
        estimate->begin(entry.dish);
        estimate->openList();
        if (bulk_) {
            for (const auto& [wanted, count] : rows_.value(entry.dish)) {
                // value gives an empty product for an unknown name too, so both cases end as
                // missing.
                const std::optional<Product>& p = found_.value(sql::fold(wanted));
                if (!p) {
                    estimate->missing(wanted);
                    result.error = estimate::report::missingProductLines(wanted).last();
                    return estimate;
                }
                // The catalogue's spelling goes into the line, not the recipe's, so that compute
                // can merge one product from several dishes.
                estimate->add(p->name, count, p->price, p->unit);
            }
            estimate->finish();
            result.cost = estimate->total();
            return estimate;
        }
        // The slower source, with the same steps and the same wording at a missing product, so a
        // menu's result does not depend on the source.
        recipes_.setFilter(QStringLiteral("Dish"), entry.dish);
        const int product = recipes_.fieldByName(QStringLiteral("Product")).index();
        const int count = recipes_.fieldByName(QStringLiteral("Count")).index();
        const int name = products_.fieldByName(QStringLiteral("Name")).index();
        const int unit = products_.fieldByName(QStringLiteral("Unit")).index();
        const int price = products_.fieldByName(QStringLiteral("Price")).index();
        for (int r = 0; r < recipes_.rowCount(); ++r) {
            const Value wanted = recipes_.rowValue(r, product);
            const int found = products_.findRow(QStringLiteral("Name"), wanted, true);
            if (found < 0) {
                estimate->missing(wanted.asString());
                result.error = estimate::report::missingProductLines(wanted.asString()).last();
                return estimate;
            }
            const Value u = products_.rowValue(found, unit);
            estimate->add(
                products_.rowValue(found, name).asString(), recipes_.rowValue(r, count).asDouble(),
                products_.rowValue(found, price).asDouble(), u.isNull() ? QString() : u.asString());
        }
        estimate->finish();
        result.cost = estimate->total();
    } catch (const DatabaseError& e) {
        result.error = e.message();
    }
    return estimate;
}

Result Catalogue::compute(const std::vector<Entry>& menu, QChar decimal) {
    dishes_.refresh();
    // Decided once for the whole menu, before the first walk, since walk reads bulk_, rows_ and
    // found_.
    bulk_ = readProducts(menu);
    if (!bulk_)
        products_.refresh(); // looked up row by row: read anew
    Result out;
    // Maps a product to its position in out.items. A position stays valid when the vector grows; a
    // pointer or reference would not.
    QHash<QString, size_t> place;
    for (const Entry& entry : menu) {
        DishResult dish;
        dish.dish = entry.dish;
        dish.persons = entry.persons;
        const std::optional<estimate::Builder> estimate = walk(entry, dish, decimal);
        // An empty error means that the walk reached its total, so the estimate is there to be
        // read.
        if (dish.error.isEmpty()) {
            // Every sum checked first: a sum out of range leaves the dish out, whole.
            try {
                const Ticks total = estimate::addTicks(out.total, estimate->total());
                QHash<QString, Ticks> sums;
                // A trial run that changes nothing in out. Each product starts from its cost so
                // far and takes this dish's lines one by one: with flour at 100 ticks and two
                // lines of 30 and 20, the sum goes 100, 130, 150. Starting every line from 100
                // would miss an overflow that only both together cause.
                for (const estimate::Line& line : estimate->lines()) {
                    auto it = sums.find(line.product);
                    if (it == sums.end()) {
                        const auto at = place.constFind(line.product);
                        it = sums.insert(line.product,
                                         at == place.constEnd() ? 0 : out.items[*at].cost);
                    }
                    *it = estimate::addTicks(*it, line.cost);
                }
                // Past the checks, the same costs are added plainly. Items appear in the order in
                // which products are first met, and take unit and price from that first line.
                for (const estimate::Line& line : estimate->lines()) {
                    auto it = place.constFind(line.product);
                    if (it == place.constEnd()) {
                        it = place.insert(line.product, out.items.size());
                        out.items.push_back({line.product, 0, line.unit, line.price, 0});
                    }
                    Item& item = out.items[*it];
                    item.quantity += line.quantity;
                    item.cost += line.cost;
                }
                // Set last, so the total and the items always cover the same dishes.
                out.total = total;
            } catch (const DatabaseError& e) {
                // walk has already set batches and cost for this dish, so readers of the result
                // must look at error before using them.
                dish.error = e.message();
            }
        }
        // Failed dishes are kept too, in the menu's order, having added nothing to the items or
        // the total.
        out.dishes.push_back(dish);
    }
    return out;
}

namespace {

QString leftOut(const DishResult& d) {
    // Both texts are filled in by one call, so a percent sign with a digit in the dish's name is
    // not taken for a place to fill.
    return QStringLiteral("%1: %2; блюдо не вошло в список покупок").arg(d.dish, d.error);
}

} // namespace

doc::Document document(const Result& result, QChar decimal) {
    doc::Document d;
    d.title = QStringLiteral("Меню: список покупок");
    d.facts << std::pair(QStringLiteral("Блюд в меню"), QString::number(result.dishes.size()));
    doc::Grid dishes;
    dishes.caption = QStringLiteral("Блюда");
    dishes.headers = {QStringLiteral("Блюдо"), QStringLiteral("Персон"), QStringLiteral("Партий"),
                      QStringLiteral("Стоимость, руб")};
    // Columns count from 0: persons, batches and cost, with the dish's name at 0 as text.
    dishes.numericColumns = {1, 2, 3};
    for (const DishResult& r : result.dishes) {
        // A failed dish keeps its row, with the batches blank and a word in place of the cost; the
        // reason goes to the notes.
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
    // Quantity, price and cost; the unit at 2 is text. The cells below must keep the order of the
    // shared headers.
    list.numericColumns = {1, 3, 4};
    for (const Item& i : result.items)
        list.rows << QStringList{i.product, doc::fullQuantity(i.quantity, decimal), i.unit,
                                 doc::money(i.price, decimal), doc::money(i.cost, decimal)};
    // Blank cells pad the footer so that the total stands under the cost column.
    list.footer = {QStringLiteral("Итого"), QString(), QString(), QString(),
                   doc::money(result.total, decimal)};
    d.grids << list;
    return d;
}

// One line per dish, a blank line, one line per item, a blank line and the total, without a line
// break at the end.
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
    lines << QString();
    for (const Item& i : result.items)
        lines << estimate::report::ingredientLine(i.product, i.quantity, i.unit, i.cost, decimal);
    lines << QString() << estimate::report::totalLine(result.total, decimal);
    return lines.join(u'\n');
}

} // namespace menu
