#pragma once

#include "store/Table.h"

// Where the costing cards are kept: three tables beside the others, each
// row under a dish's name (kept in step with the dish's rename and delete in
// the dishes' transactions).
//  - Tables/Costing: a dish's own figures for its card, one row per dish.
//  - Tables/Calculations: the approved calculations, one row each.
//  - Tables/CalculationLines: their product lines, frozen at approval.
namespace costing {

namespace dishcard {
inline const QString Dish = QStringLiteral("Dish");
inline const QString Markup = QStringLiteral("Markup"); // per cent
inline const QString Yield = QStringLiteral("Yield");   // grams of one dish, or none
inline const QString Number = QStringLiteral("Number"); // in the collection of recipes
} // namespace dishcard

namespace calc {
inline const QString Dish = QStringLiteral("Dish");
inline const QString Number = QStringLiteral("Number");
inline const QString Date = QStringLiteral("Date"); // yyyy-MM-dd
inline const QString Markup = QStringLiteral("Markup");
inline const QString Yield = QStringLiteral("Yield");
inline const QString SetCost = QStringLiteral("SetCost");
inline const QString MarkupSum = QStringLiteral("MarkupSum");
inline const QString SalePrice = QStringLiteral("SalePrice");
} // namespace calc

namespace calcline {
inline const QString Dish = QStringLiteral("Dish");
inline const QString Number = QStringLiteral("Number"); // the calculation's
inline const QString Product = QStringLiteral("Product");
inline const QString Unit = QStringLiteral("Unit");
inline const QString Norm = QStringLiteral("Norm"); // for 100 dishes
inline const QString Price = QStringLiteral("Price");
inline const QString Sum = QStringLiteral("Sum");
} // namespace calcline

// The three tables, in the order above.
inline constexpr int tableCount = 3;
// Their names beside the others ("Costing"), and what they hold in the
// user's words, for counts.
QString tableName(int i);
QString tableTitle(int i);
// Defines table i at tablesDir/name.
void defineTable(int i, Table& table, const QString& tablesDir);

} // namespace costing
