#pragma once

#include "costing/Card.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The arithmetic of the costing card: one calculation of a dish from its
// ingredient rows and the catalogue's prices, so that the card checks by
// hand: each norm for 100 dishes first rounded to the thousandths the card
// shows, each line's sum that norm x the price, the set cost the sum of the
// lines; every rounding halves up (away from zero), as accountants round.
// Exact: in thousandths and ticks.
namespace costing {

// An ingredient row of the dish with its product found in the catalogue.
struct Item {
    QString product; // as the catalogue spells it
    QString unit;
    double count = 0; // of one batch of the dish's portions
    Ticks price = 0;  // of one unit
};

// One calculation with its own product lines (one per ingredient row, in
// the rows' order: a product named twice is two lines, as in the estimate).
struct Figures {
    QList<Line> lines;
    Calculation calculation; // entries one for one with lines, each present
};

// The bounds of a dish's markup, in per cent.
inline constexpr double minMarkup = 0;
inline constexpr double maxMarkup = 1000;

// ticks / divisor to a whole number, a half going away from zero (divisor > 0).
Ticks divideHalfUp(Ticks ticks, Ticks divisor);
// Ticks to whole kopecks (100 ticks), a half going away from zero.
Ticks toKopeck(Ticks ticks);

// A norm for 100 dishes as the card shows it: whole thousandths of the unit.
using Thousandths = std::int64_t;
// quantity x 100 / portions in thousandths, a half going away from zero,
// worked out exactly from the quantity as typed (its decimal of 15
// significant digits, every digit a quantity field holds), so that 4,1665
// is a half and goes up however the binary fraction falls (portions > 0).
// "Invalid floating point operation" beyond the range of the figures.
Thousandths normThousandths(double quantity, int portions);
// A stored norm in thousandths as the card shows it: its decimal of 15
// significant digits to thousandths, a half going away from zero; none for
// a value no norm can be (infinite, not a number, out of range).
std::optional<Thousandths> shownThousandths(double norm);
// A norm as the window shows it: three decimals ("4,167", "12,500").
QString normFigure(double norm, QChar decimal);
// norm x price to the kopeck, a half going away from zero: the line's sum.
Ticks lineSum(Thousandths norm, Ticks price);

// The current calculation of the dish: `portions` the dish's batch makes.
// Refused (DatabaseError, with the reason in Russian) for no rows, fewer
// than one portion, or a markup out of its bounds.
Figures calculate(const QString& dish, const QList<Item>& items, int portions, double markupPercent,
                  std::optional<int> yieldGrams);

// Whether two calculations say the same (their lines, norms as the card
// shows them, prices, markup, yield and sums), whatever their numbers and
// dates; a calculation approved before norms were rounded to the card's
// thousandths says the same as today's where every figure shown is equal.
bool sameFigures(const Figures& a, const Figures& b);

// The card of a dish from its calculations, oldest first: the newest `columns`
// of them side by side over the product lines they use. Line k of a
// calculation goes to the card's line of the same product and unit, the n-th
// such line of the calculation to the n-th of the card.
Card makeCard(const QString& dish, const QString& collectionNumber,
              const QList<Figures>& calculations, int columns = 6);

} // namespace costing
