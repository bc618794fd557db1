#include "kitchen/ProductMatch.h"

#include "store/CaseFold.h"

namespace kitchen {

namespace {
const QString nameField = QStringLiteral("Name");
}

QString productKey(const QString& name) {
    return caseFold(name);
}

bool sameProduct(const QString& a, const QString& b) {
    return productKey(a) == productKey(b);
}

int findProduct(Table& products, const Value& name) {
    return products.findRow(nameField, name, true);
}

bool locateProduct(Table& products, const Value& name) {
    return products.locate(nameField, name, true);
}

} // namespace kitchen
