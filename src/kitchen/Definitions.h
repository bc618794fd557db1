#pragma once
// The kitchen's catalogue as stored: the fields of the three tables, the
// units of measure and the dish categories. Code names a field through these
// and never spells it again; the window's selectors list the same units and
// categories (a test holds the two together).

#include "store/Schema.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kitchen {

// Products: one row per product.
namespace product {
inline const QString Name = QStringLiteral("Name");
inline const QString Unit = QStringLiteral("Unit");
inline const QString Price = QStringLiteral("Price");
inline const QString Energy = QStringLiteral("Energy");
} // namespace product

// Dishes: one row per dish.
namespace dish {
inline const QString Name = QStringLiteral("Name");
inline const QString Portions = QStringLiteral("Portions");
inline const QString Category = QStringLiteral("Category");
} // namespace dish

// Recipes: one row per ingredient of a dish.
namespace recipe {
inline const QString Dish = QStringLiteral("Dish");
inline const QString Product = QStringLiteral("Product");
inline const QString Count = QStringLiteral("Count");
} // namespace recipe

// The units of measure, in the selector's order.
const QStringList& units();
// The dish categories, in the selectors' order.
const QStringList& categories();

// What each table is made of when it is created: its fields in order, its
// unique key over Name where it has one, its order (Name in the alphabet's
// order for products and dishes; Recipes keeps insertion), and the fields
// searched with letter case ignored (the estimate's product look-up and the selector's typing, the
// category filter, a dish's ingredient rows).
std::vector<FieldDef> productFields();
std::vector<IndexDef> productIndexes();
std::vector<FieldDef> dishFields();
std::vector<IndexDef> dishIndexes();
std::vector<FieldDef> recipeFields();
std::vector<IndexDef> recipeIndexes();

} // namespace kitchen
