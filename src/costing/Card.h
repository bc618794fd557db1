#pragma once

#include "estimate/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// A dish's costing card (the canteen's form for the sale price of a dish):
// its calculations side by side, each a column of figures over the product
// lines of all of them. Every sum is already rounded to the kopeck.
namespace costing {

using estimate::Ticks;

// One product's figures in one calculation.
struct Entry {
    // For 100 dishes, in the product's unit: quantity x 100 / portions to
    // thousandths, halves up (a calculation approved before norms were
    // rounded keeps the norm it was approved with).
    double norm = 0;
    Ticks price = 0; // of one unit of the product
    Ticks sum = 0;   // the norm as shown x price, to the kopeck, halves up
};

struct Calculation {
    int number = 0; // 1, 2, ... in the order approved; 0 for the current one, not approved
    QDate date;     // of approval; null for the current one
    // One per line of the card; none where this calculation has no such product.
    QList<std::optional<Entry>> entries;
    Ticks setCost = 0; // the raw-material set for 100 dishes: the sum of the line sums
    double markupPercent = 0;
    Ticks markup = 0;    // setCost x markupPercent / 100, to the kopeck, halves up
    Ticks salePrice = 0; // of one dish: (setCost + markup) / 100, to the kopeck, halves up
    std::optional<int> yieldGrams; // of one dish, when known
};

// A product line of the card.
struct Line {
    QString product;
    QString unit;
};

struct Card {
    QString dish;
    QString collectionNumber; // the dish's number in the collection of recipes; may be empty
    QList<Line> lines;
    // The approved calculations, oldest first, then the current one where it
    // differs from the newest approved.
    QList<Calculation> calculations;
};

} // namespace costing
