#pragma once

#include "store/Table.h"

// The menu of dishes: a fourth table beside the others, Tables/Menu, one row
// per dish of the menu with its number of persons, in the order listed.
namespace menu {

void defineTable(Table& table, const QString& tablesDir);
// Opens the table, creating it first when its file does not exist yet.
void prepareTable(Table& table, const QString& tablesDir);

} // namespace menu
