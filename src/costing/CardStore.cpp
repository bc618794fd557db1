/*
 * Keeps dishes' costing cards in three tables and works out a dish's calculation from the
 * kitchen's tables. Reading joins the approved headers to their lines by calculation number; the
 * current figures come instead from a walk over the recipe, handed to calculate with the dish's
 * own markup or the default. Writing goes through storeRows, whose callback holds the dish inside
 * the same transaction, so a dish that is gone refuses the row. The tables must be open before
 * anything is read or stored. Money is ticks in memory and roubles in the tables.
 */
#include "costing/CardStore.h"

#include "costing/CostingTables.h"
#include "errors/DatabaseError.h"
#include "estimate/ArithmeticError.h"
#include "kitchen/Definitions.h"
#include "kitchen/StoredDishes.h"

#include <QDate>
#include <algorithm>

namespace costing {

namespace {

// Shared by approve, which writes the date, and approved, which parses it: changing it would make
// the dates already stored unreadable. Its ten characters fill the Date field exactly.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

// Money as a currency field keeps it: roubles.
Value money(Ticks ticks) {
    // There are 10000 ticks to the rouble: 125000 ticks are stored as 12.5.
    return Value(double(ticks) / 10000.0);
}

// A stored sum past what ticks hold is refused as every read of the card is.
Ticks ticksOf(const Value& v) {
    try {
        // Null counts as zero. An arithmetic failure is turned into a DatabaseError, so callers
        // have one kind of error to catch.
        return v.isNull() ? 0 : estimate::priceTicks(v.asDouble());
    } catch (const estimate::ArithmeticError& e) {
        throw DatabaseError(e.message());
    }
}

std::optional<int> optionalInt(const Value& v) {
    if (v.isNull())
        return std::nullopt;
    return v.asInt();
}

Value optionalValue(const std::optional<int>& n) {
    return n ? Value(std::int32_t(*n)) : Value();
}

// A row of `table` with the named values in their fields.
Row rowOf(const Table& table, const QList<QPair<QString, Value>>& values) {
    // Fields that are not named keep a default Value, so a caller replacing a whole row must name
    // every field it wants kept.
    Row row(size_t(table.fieldCount()));
    for (const auto& [field, value] : values) {
        const int i = table.fieldIndex(field);
        // A write to an unknown field is refused, while a read of one, in at(), gives null.
        if (i < 0)
            throw DatabaseError(QStringLiteral("Field '%1' not found").arg(field));
        row[size_t(i)] = value;
    }
    return row;
}

Value at(const Table& table, const Row& row, const QString& field) {
    const int i = table.fieldIndex(field);
    return i < 0 ? Value() : row[size_t(i)];
}

} // namespace

// The tables are held by pointer and reference, not owned, and must outlive the store. Their order
// in the array is that of defineTable: cards, calculations, lines.
CardStore::CardStore(const std::array<Table*, tableCount>& tables, Table& dishes, Table& recipes,
                     Table& products)
    : tables_(tables), dishes_(dishes), recipes_(recipes), products_(products) {}

void CardStore::open() {
    for (Table* t : tables_)
        t->openOrCreate();
}

DishCard CardStore::dishCard(const QString& dish) {
    DishCard card;
    const std::vector<Row> rows = cards().readMatching(dishcard::Dish, {dish}, false);
    if (rows.empty())
        return card;
    const Row& row = rows.front();
    // Null stays "no markup of its own", which is different from a markup of 0: current() replaces
    // only the former with the default.
    const Value markup = at(cards(), row, dishcard::Markup);
    if (!markup.isNull())
        card.markup = markup.asDouble();
    card.yieldGrams = optionalInt(at(cards(), row, dishcard::Yield));
    const Value number = at(cards(), row, dishcard::Number);
    card.number = number.isNull() ? QString() : number.asString();
    return card;
}

void CardStore::storeDishCard(const QString& dish, const DishCard& card) {
    Table& t = cards();
    // Settles a row still pending in the view before the card's row is looked up and stored.
    t.checkBrowseMode();
    const Row values =
        rowOf(t, {{dishcard::Dish, Value(dish)},
                  {dishcard::Markup, card.markup ? Value(*card.markup) : Value()},
                  {dishcard::Yield, optionalValue(card.yieldGrams)},
                  {dishcard::Number, card.number.isEmpty() ? Value() : Value(card.number)}});
    const int row = t.findRow(dishcard::Dish, Value(dish), false);
    // Runs within the storing transaction. A refusal leaves as an exception from holdDish, so the
    // return value is true whenever it is reached.
    const auto held = [&](int) {
        holdDish(dish, QStringLiteral("карточка блюда не сохранена"));
        return true;
    };
    if (row < 0) {
        t.storeRows({values}, {}, held);
        return;
    }
    // An existing card is replaced as a whole: the row as the view has it goes along with the new
    // values. A field added to this table must also be added to the values above, or each save
    // would blank it.
    Row read(size_t(t.fieldCount()));
    for (int f = 0; f < t.fieldCount(); ++f)
        read[size_t(f)] = t.rowValue(row, f);
    t.storeRows({}, {{row, read, values}}, held);
}

// Inside the transaction of a row stored under the dish's name: the dish is
// held until it commits (a delete or rename of it on another workstation
// waits, or has gone first and the row is refused), so that no row is left
// under a name no dish has.
void CardStore::holdDish(const QString& dish, const QString& what) {
    if (!dishes_.isOpen() || dishes_.holdMatching(kitchen::dish::Name, Value(dish), false))
        return;
    throw DatabaseError(
        DatabaseError::Kind::Conflict,
        QStringLiteral("Блюда «%1» больше нет: его удалили или переименовали; %2").arg(dish, what));
}

QList<Figures> CardStore::approved(const QString& dish) {
    // Sorted by number, which gives the oldest-first order of the result and lets approve take the
    // last one as the highest.
    QMap<int, Figures> byNumber;
    Table& c = calcs();
    for (const Row& row : c.readMatching(calc::Dish, {dish}, false)) {
        const int number = at(c, row, calc::Number).asInt();
        Calculation& k = byNumber[number].calculation;
        k.number = number;
        k.date = QDate::fromString(at(c, row, calc::Date).asString(), dateFormat);
        k.markupPercent = at(c, row, calc::Markup).asDouble();
        k.yieldGrams = optionalInt(at(c, row, calc::Yield));
        // The sums are taken as stored, not calculated again, so later prices or markups do not
        // alter an approved calculation.
        k.setCost = ticksOf(at(c, row, calc::SetCost));
        k.markup = ticksOf(at(c, row, calc::MarkupSum));
        k.salePrice = ticksOf(at(c, row, calc::SalePrice));
    }
    Table& l = lines();
    for (const Row& row : l.readMatching(calcline::Dish, {dish}, false)) {
        const auto it = byNumber.find(at(l, row, calcline::Number).asInt());
        // A line whose number has no header is left out.
        if (it == byNumber.end())
            continue;
        // The line and its entry are appended together, so the same index finds both; approve
        // relies on that pairing when it stores them.
        it->lines.append(
            {at(l, row, calcline::Product).asString(), at(l, row, calcline::Unit).asString()});
        Entry e;
        e.norm = at(l, row, calcline::Norm).asDouble();
        e.price = ticksOf(at(l, row, calcline::Price));
        e.sum = ticksOf(at(l, row, calcline::Sum));
        it->calculation.entries.append(e);
    }
    return byNumber.values();
}

Figures CardStore::current(const QString& dish, double defaultMarkup) {
    const std::vector<Row> found = dishes_.readMatching(kitchen::dish::Name, {dish}, false);
    if (found.empty())
        throw DatabaseError(QStringLiteral("Блюдо «%1» не найдено").arg(dish));
    // A null portion count is taken as 0 and so goes the way of the counts below 1.
    const Value portionsValue = at(dishes_, found.front(), kitchen::dish::Portions);
    const int portions = portionsValue.isNull() ? 0 : portionsValue.asInt();
    const DishCard card = dishCard(dish);
    const double markup = card.markup.value_or(defaultMarkup);
    if (portions < 1) // refused before the walk divides by it
        return calculate(dish, {Item{}}, portions, markup, card.yieldGrams);

    const kitchen::StoredDishes stored(dishes_, recipes_, products_, {dish});
    const kitchen::WalkedDish walked = stored.walk(dish, portions, u'.');
    // The walk reports a failure as text; it is thrown here, before its lines are touched.
    if (!walked.error.isEmpty())
        throw DatabaseError(walked.error);
    QList<Item> items;
    for (const estimate::Line& line : walked.lines->estimate().lines())
        items.append({line.product, line.unit, line.quantity, line.price});
    return calculate(dish, items, portions, markup, card.yieldGrams);
}

int CardStore::approve(const QString& dish, const Figures& figures) {
    const QList<Figures> before = approved(dish);
    // One past the highest number, whatever gaps there are: after 1, 2 and 5 comes 6. A dish with
    // nothing approved starts at 1.
    const int number = before.isEmpty() ? 1 : before.last().calculation.number + 1;
    const Calculation& k = figures.calculation;
    // Number and date are set here; those inside the given figures are ignored.
    const Row header = rowOf(calcs(), {{calc::Dish, Value(dish)},
                                       {calc::Number, Value(std::int32_t(number))},
                                       {calc::Date, QDate::currentDate().toString(dateFormat)},
                                       {calc::Markup, Value(k.markupPercent)},
                                       {calc::Yield, optionalValue(k.yieldGrams)},
                                       {calc::SetCost, money(k.setCost)},
                                       {calc::MarkupSum, money(k.markup)},
                                       {calc::SalePrice, money(k.salePrice)}});
    std::vector<Row> rows;
    for (qsizetype i = 0; i < figures.lines.size(); ++i) {
        // A line with no entry is still stored, with norm, price and sum of 0.
        const Entry e = k.entries.value(i).value_or(Entry{});
        rows.push_back(rowOf(lines(), {{calcline::Dish, Value(dish)},
                                       {calcline::Number, Value(std::int32_t(number))},
                                       {calcline::Product, Value(figures.lines[i].product)},
                                       {calcline::Unit, Value(figures.lines[i].unit)},
                                       {calcline::Norm, Value(e.norm)},
                                       {calcline::Price, money(e.price)},
                                       {calcline::Sum, money(e.sum)}}));
    }
    calcs().checkBrowseMode();
    lines().checkBrowseMode();
    // The header's transaction holds the lines' (the two share one
    // connection): both stored or neither.
    try {
        calcs().storeRows({header}, {}, [&](int done) {
            // The count reaches 1 once the single header is stored. The dish is held first, so
            // that a refusal comes before any line is written.
            if (done == 1) {
                holdDish(dish, QStringLiteral("калькуляция не утверждена"));
                lines().storeRows(rows, {});
            }
            return true;
        });
    } catch (const DatabaseError&) {
        // The lines' failure had the header's view read inside the
        // transaction, before it was rolled back: read it anew.
        try {
            // A failure of this refresh is swallowed so that the caller gets the error that
            // stopped the approval.
            calcs().refresh();
        } catch (const DatabaseError&) {
        }
        throw;
    }
    return number;
}

} // namespace costing
