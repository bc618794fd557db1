/*
 * Compares product names by their folded text and asks the products table for the same match, the
 * true in both look-ups meaning that letter case is ignored.
 */
#include "kitchen/ProductMatch.h"

#include "kitchen/Definitions.h"
#include "text/CaseFold.h"

namespace kitchen {

QString productKey(const QString& name) {
    return caseFold(name);
}

bool sameProduct(const QString& a, const QString& b) {
    return productKey(a) == productKey(b);
}

int findProduct(Table& products, const Value& name) {
    return products.findRow(product::Name, name, true);
}

bool locateProduct(Table& products, const Value& name) {
    return products.locate(product::Name, name, true);
}

} // namespace kitchen
