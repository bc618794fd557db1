#pragma once

#include "costing/CardStore.h"

#include <QChar>
#include <QString>

namespace costing {

// The longest number in the collection of recipes the card keeps.
inline constexpr int numberSize = 16;

// A dish's card as the cook types it: the markup in per cent (the full stop,
// the comma or `decimal` before the fraction), the yield of one dish in
// whole grams (may be empty), the number in the collection (may be empty).
// Refused (DatabaseError, the reason in Russian) when a figure is not one.
DishCard parseDishCard(const QString& markup, const QString& yieldGrams, const QString& number,
                       QChar decimal);

// The markup as the cook reads it: no more decimals than it has.
QString markupText(double percent, QChar decimal);

} // namespace costing
