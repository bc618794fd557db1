#pragma once

#include "store/Table.h"

// The menu of dishes: a fourth table beside the others, Tables/Menu, one row
// per dish of the menu with its number of persons, in the order listed.
namespace menu {

// The fields of a line of the menu.
namespace line {
inline const QString Dish = QStringLiteral("Dish");
inline const QString Persons = QStringLiteral("Persons");
} // namespace line

void defineTable(Table& table, const QString& tablesDir);
// Opens the table, creating it first when its file does not exist yet.
void prepareTable(Table& table, const QString& tablesDir);

} // namespace menu
