#pragma once

#include "store/Table.h"

#include <QString>

// How an ingredient row finds its product: the first product, in the
// catalogue's order, whose name equals the row's as a whole, letter case
// ignored (full Unicode case folding: мука finds Мука; an asterisk is an
// ordinary character). Renaming or deleting a product leaves the rows that
// name it without one.
namespace kitchen {

// Names with the same key name the same product.
QString productKey(const QString& name);
bool sameProduct(const QString& a, const QString& b);

// The product's displayed row in the products table, or -1: nothing moves
// and nothing pending is stored.
int findProduct(Table& products, const Value& name);
// The product made the products table's current row: a pending product is
// stored first (or dropped when nothing in it was set), and the table's
// AfterScroll runs. False, nothing moved, when there is none.
bool locateProduct(Table& products, const Value& name);

} // namespace kitchen
