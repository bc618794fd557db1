#pragma once

#include <QString>

// The benchmark's catalogues: Cyrillic names of mixed letter case, ingredient
// rows spread over the dishes in random order, and a few dishes the
// measurements use by name.
struct DatasetSize {
    QString name;
    int products;
    int dishes;
    int ingredients;
};

namespace dataset {

constexpr int specialDishes = 40; // "Пир N": 20 rows each, for deletes

DatasetSize byName(const QString& name);
// Writes the three tables under base/Tables unless they are there already.
void ensure(const QString& base, const DatasetSize& size);

inline QString banquet() {
    return QStringLiteral("Банкет");
} // 50 ingredients
inline QString feast(int n) {
    return QStringLiteral("Пир %1").arg(n);
} // 20 ingredients
inline QString holiday() {
    return QStringLiteral("Праздник");
} // 20 ingredients

} // namespace dataset
