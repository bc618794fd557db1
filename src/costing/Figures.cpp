#include "costing/Figures.h"

#include "errors/DatabaseError.h"
#include "estimate/ArithmeticError.h"

#include <QHash>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace costing {

namespace {

// Wide enough for every product of the figures below.
__extension__ typedef __int128 Wide;

[[noreturn]] void refuse(const QString& reason) {
    throw DatabaseError(DatabaseError::Kind::General, reason);
}

[[noreturn]] void outOfRange() {
    throw DatabaseError(QStringLiteral("Invalid floating point operation"));
}

// The estimate's money arithmetic, what it cannot count refused as the card's
// own figures are, with the same text.
template <typename F> Ticks counted(F&& f) {
    try {
        return f();
    } catch (const estimate::ArithmeticError& e) {
        throw DatabaseError(e.message());
    }
}

Wide powerOfTen(int n) {
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// a / b to a whole number, a half going away from zero (b > 0).
Wide wideHalfUp(Wide a, Wide b) {
    const Wide whole = a / b;
    const Wide rest = a % b;
    if (rest >= 0 ? 2 * rest >= b : -2 * rest >= b)
        return rest >= 0 ? whole + 1 : whole - 1;
    return whole;
}

// A finite value as the decimal of its 15 significant digits: mantissa x 10^exponent.
struct Decimal {
    std::int64_t mantissa = 0; // below 10^15 in magnitude
    int exponent = 0;
};

Decimal decimalOf(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.14e", value); // -d.dddddddddddddde-xx
    Decimal d;
    const char* c = text;
    const bool negative = *c == '-';
    if (negative)
        ++c;
    for (; *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9')
            d.mantissa = d.mantissa * 10 + (*c - '0');
    d.exponent = std::atoi(c + 1) - 14;
    if (negative)
        d.mantissa = -d.mantissa;
    return d;
}

// value x 10^shift / divisor to a whole number, halves away from zero;
// none beyond the range of 64 bits.
std::optional<std::int64_t> scaled(double value, int shift, int divisor) {
    if (!std::isfinite(value))
        return std::nullopt;
    const Decimal d = decimalOf(value);
    const int power = d.exponent + shift;
    if (d.mantissa == 0)
        return 0;
    if (power > 22) // 10^15 x 10^22 and more: beyond 64 bits for any divisor
        return std::nullopt;
    if (power < -20) // below 10^15 / 10^20: far under a half
        return 0;
    const Wide numerator = power >= 0 ? Wide(d.mantissa) * powerOfTen(power) : Wide(d.mantissa);
    const Wide denominator = power >= 0 ? Wide(divisor) : Wide(divisor) * powerOfTen(-power);
    const Wide result = wideHalfUp(numerator, denominator);
    if (result > std::numeric_limits<std::int64_t>::max() ||
        result < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return std::int64_t(result);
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

Thousandths normThousandths(double quantity, int portions) {
    if (portions < 1)
        throw DatabaseError(QStringLiteral("Division by zero"));
    // quantity x 100 x 1000 / portions
    const std::optional<Thousandths> norm = scaled(quantity, 5, portions);
    if (!norm)
        outOfRange();
    return *norm;
}

std::optional<Thousandths> shownThousandths(double norm) {
    return scaled(norm, 3, 1);
}

QString normFigure(double norm, QChar decimal) {
    const std::optional<Thousandths> n = shownThousandths(norm);
    if (!n)
        return QString::number(norm);
    const std::uint64_t magnitude =
        *n < 0 ? std::uint64_t(0) - std::uint64_t(*n) : std::uint64_t(*n);
    return QStringLiteral("%1%2%3%4")
        .arg(*n < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 1000)
        .arg(decimal)
        .arg(uint(magnitude % 1000), 3, 10, QChar(u'0'));
}

Ticks lineSum(Thousandths norm, Ticks price) {
    // thousandths x ticks is a thousand times the sum in ticks; to whole kopecks.
    const Wide kopecks = wideHalfUp(Wide(norm) * Wide(price), Wide(1000) * 100);
    const Wide ticks = kopecks * 100;
    if (ticks > std::numeric_limits<Ticks>::max() || ticks < std::numeric_limits<Ticks>::min())
        outOfRange();
    return Ticks(ticks);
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
        // The norm as the card shows it, and the sum from that norm, so
        // that norm x price on the card is the line's sum.
        const Thousandths norm = normThousandths(item.count, portions);
        Entry e;
        e.norm = double(norm) / 1000.0;
        e.price = item.price;
        e.sum = lineSum(norm, item.price);
        c.entries.append(e);
        c.setCost = counted([&] { return estimate::addTicks(c.setCost, e.sum); });
    }
    c.markupPercent = markupPercent;
    // setCost x percent is a hundred times the markup in ticks.
    c.markup = divideHalfUp(counted([&] { return estimate::costTicks(c.setCost, markupPercent); }),
                            100 * 100) *
               100;
    // For one dish of the hundred, to the kopeck: ticks / 100 / 100, times 100.
    c.salePrice =
        divideHalfUp(counted([&] { return estimate::addTicks(c.setCost, c.markup); }), 100 * 100) *
        100;
    c.yieldGrams = yieldGrams;
    return out;
}

namespace {

// Equal as the card shows them: a norm approved before norms were rounded
// (4,16666...) is the same as today's rounded one (4,167) when the sums
// agree too; they differ where the old sum was worked from the unrounded norm.
bool sameNorm(double a, double b) {
    const std::optional<Thousandths> x = shownThousandths(a);
    const std::optional<Thousandths> y = shownThousandths(b);
    return x && y ? *x == *y : a == b;
}

} // namespace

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
        if (p && (!sameNorm(p->norm, q->norm) || p->price != q->price || p->sum != q->sum))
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
