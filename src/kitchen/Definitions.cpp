#include "kitchen/Definitions.h"

namespace kitchen {

namespace {
constexpr int Key = int(IndexOption::Primary) | int(IndexOption::Unique);
constexpr int Folded = int(IndexOption::CaseInsensitive);
// Names that must differ in more than letter case, since they are looked up
// with it ignored: the program refuses a new twin; the file keeps no such
// rule, so a pair stored before still opens.
constexpr int Distinct = Folded | int(IndexOption::Unique);
// The grids, the product selector's list and its typing go in the alphabet's
// order: letter case ignored, ё beside е (text/SortKey.h).
constexpr int Alphabetical = int(IndexOption::Alphabetical);
} // namespace

const QStringList& units() {
    static const QStringList list{QStringLiteral("л"), QStringLiteral("мл"), QStringLiteral("мг"),
                                  QStringLiteral("г"), QStringLiteral("кг"), QStringLiteral("шт"),
                                  QStringLiteral("уп")};
    return list;
}

const QStringList& categories() {
    static const QStringList list{QStringLiteral("первое"), QStringLiteral("второе"),
                                  QStringLiteral("десерт"), QStringLiteral("напиток"),
                                  QStringLiteral("закуска")};
    return list;
}

std::vector<FieldDef> productFields() {
    return {{product::Name, FieldType::String, 16, true},
            {product::Unit, FieldType::String, 2, true},
            {product::Price, FieldType::Currency, 0, true},
            {product::Energy, FieldType::Integer, 0, false}};
}

std::vector<IndexDef> productIndexes() {
    return {{QString(), product::Name, Key},
            {QString(), product::Name, Distinct},
            {QString(), product::Name, Alphabetical}};
}

std::vector<FieldDef> dishFields() {
    return {{dish::Name, FieldType::String, 32, true},
            {dish::Portions, FieldType::Integer, 0, true},
            {dish::Category, FieldType::String, 10, true}};
}

std::vector<IndexDef> dishIndexes() {
    return {{QString(), dish::Name, Key},
            {QString(), dish::Name, Distinct},
            {QString(), dish::Name, Alphabetical},
            {QString(), dish::Category, Folded}};
}

std::vector<FieldDef> recipeFields() {
    return {{recipe::Dish, FieldType::String, 32, true},
            {recipe::Product, FieldType::String, 16, true},
            {recipe::Count, FieldType::Float, 0, true}};
}

std::vector<IndexDef> recipeIndexes() {
    return {{QString(), recipe::Dish, Folded}};
}

} // namespace kitchen
