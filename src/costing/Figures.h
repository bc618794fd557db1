#pragma once

#include "costing/Card.h"

#include <QList>
#include <QString>
#include <optional>

// The arithmetic of the costing card: one calculation of a dish from its
// ingredient rows and the catalogue's prices, every sum to the kopeck with
// halves going up (away from zero), as accountants round. Exact: in ticks.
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

// The current calculation of the dish: `portions` the dish's batch makes.
// Refused (DatabaseError, with the reason in Russian) for no rows, fewer
// than one portion, or a markup out of its bounds.
Figures calculate(const QString& dish, const QList<Item>& items, int portions, double markupPercent,
                  std::optional<int> yieldGrams);

// Whether two calculations say the same (their lines, markup, yield and
// sums), whatever their numbers and dates.
bool sameFigures(const Figures& a, const Figures& b);

// The card of a dish from its calculations, oldest first: the newest `columns`
// of them side by side over the product lines they use. Line k of a
// calculation goes to the card's line of the same product and unit, the n-th
// such line of the calculation to the n-th of the card.
Card makeCard(const QString& dish, const QString& collectionNumber,
              const QList<Figures>& calculations, int columns = 6);

} // namespace costing
