#include "costing/Figures.h"

#include "errors/DatabaseError.h"

#include <QHash>

namespace costing {

namespace {

[[noreturn]] void refuse(const QString& reason) {
    throw DatabaseError(DatabaseError::Kind::General, reason);
}

} // namespace

Ticks divideHalfUp(Ticks ticks, Ticks divisor) {
    const Ticks whole = ticks / divisor; // toward zero
    const Ticks rest = ticks % divisor;  // the sign of ticks
    if (rest >= 0 ? 2 * rest >= divisor : -2 * rest >= divisor)
        return rest >= 0 ? whole + 1 : whole - 1;
    return whole;
}

Ticks toKopeck(Ticks ticks) {
    return divideHalfUp(ticks, 100) * 100;
}

Figures calculate(const QString& dish, const QList<Item>& items, int portions, double markupPercent,
                  std::optional<int> yieldGrams) {
    if (items.isEmpty())
        refuse(QStringLiteral("У блюда «%1» нет строк ингредиентов: калькуляцию составить не из "
                              "чего")
                   .arg(dish));
    if (portions < 1)
        refuse(QStringLiteral("У блюда «%1» число порций %2: для калькуляции нужна хотя бы одна "
                              "порция")
                   .arg(dish)
                   .arg(portions));
    if (!(markupPercent >= minMarkup && markupPercent <= maxMarkup))
        refuse(QStringLiteral("Наценка должна быть от 0 до 1000 %"));

    Figures out;
    Calculation& c = out.calculation;
    for (const Item& item : items) {
        out.lines.append({item.product, item.unit});
        Entry e;
        e.norm = item.count * 100.0 / portions;
        e.price = item.price;
        // The exact product, taken to whole ticks (which drops the binary
        // noise of the norm), then to the kopeck.
        e.sum = toKopeck(estimate::costTicks(item.price, e.norm));
        c.entries.append(e);
        c.setCost = estimate::addTicks(c.setCost, e.sum);
    }
    c.markupPercent = markupPercent;
    // setCost x percent is a hundred times the markup in ticks.
    c.markup = divideHalfUp(estimate::costTicks(c.setCost, markupPercent), 100 * 100) * 100;
    // For one dish of the hundred, to the kopeck: ticks / 100 / 100, times 100.
    c.salePrice = divideHalfUp(estimate::addTicks(c.setCost, c.markup), 100 * 100) * 100;
    c.yieldGrams = yieldGrams;
    return out;
}

bool sameFigures(const Figures& a, const Figures& b) {
    const Calculation& x = a.calculation;
    const Calculation& y = b.calculation;
    if (a.lines.size() != b.lines.size() || x.entries.size() != y.entries.size())
        return false;
    for (qsizetype i = 0; i < a.lines.size(); ++i) {
        if (a.lines[i].product != b.lines[i].product || a.lines[i].unit != b.lines[i].unit)
            return false;
        const std::optional<Entry>& p = x.entries[i];
        const std::optional<Entry>& q = y.entries[i];
        if (p.has_value() != q.has_value())
            return false;
        if (p && (p->norm != q->norm || p->price != q->price || p->sum != q->sum))
            return false;
    }
    return x.setCost == y.setCost && x.markupPercent == y.markupPercent && x.markup == y.markup &&
           x.salePrice == y.salePrice && x.yieldGrams == y.yieldGrams;
}

Card makeCard(const QString& dish, const QString& collectionNumber,
              const QList<Figures>& calculations, int columns) {
    Card card;
    card.dish = dish;
    card.collectionNumber = collectionNumber;
    const qsizetype from = std::max<qsizetype>(0, calculations.size() - columns);
    for (qsizetype k = from; k < calculations.size(); ++k) {
        const Figures& f = calculations[k];
        Calculation column = f.calculation;
        column.entries.clear();
        QList<std::optional<Entry>> entries(card.lines.size());
        QHash<QString, int> seen; // the lines of each product and unit taken so far
        for (qsizetype i = 0; i < f.lines.size(); ++i) {
            const Line& line = f.lines[i];
            const QString key = line.product + QChar(0) + line.unit;
            int nth = seen.value(key);
            seen[key] = nth + 1;
            qsizetype at = -1;
            for (qsizetype j = 0; j < card.lines.size(); ++j)
                if (card.lines[j].product == line.product && card.lines[j].unit == line.unit &&
                    nth-- == 0) {
                    at = j;
                    break;
                }
            if (at < 0) {
                at = card.lines.size();
                card.lines.append(line);
                entries.append(std::nullopt);
                for (Calculation& earlier : card.calculations)
                    earlier.entries.append(std::nullopt);
            }
            entries[at] = f.calculation.entries.value(i);
        }
        column.entries = entries;
        card.calculations.append(column);
    }
    return card;
}

} // namespace costing
