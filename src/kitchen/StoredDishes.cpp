/*
 * Reads the named dishes, their ingredient rows and the products those rows name into hashes, then
 * walks any of the dishes from memory. The constructor goes in that order because the ingredient
 * rows decide which products are wanted. Each walk gets a small reader of its own over the hashes
 * and hands it to walkDish, so the stored data is only read and can serve many walks.
 */
#include "kitchen/StoredDishes.h"

#include "errors/DatabaseError.h"
#include "kitchen/Definitions.h"
#include "kitchen/ProductMatch.h"
#include "text/CaseFold.h"

#include <QSet>

namespace kitchen {

StoredDishes::StoredDishes(Table& dishes, Table& recipes, Table& products,
                           const QStringList& dishNames) {
    portionsField_ = dishes.fieldByName(dish::Portions).index();
    const int dishName = dishes.fieldByName(dish::Name).index();
    // The false asks for an exact match of letter case, and the hash key keeps the name unfolded
    // to go with it. Of several rows with one name the first stays.
    for (Row& row : dishes.readMatching(dish::Name, dishNames, false)) {
        const Value& name = row[size_t(dishName)];
        if (!name.isNull() && !dishes_.contains(name.asString()))
            dishes_.insert(name.asString(), std::move(row));
    }
    const int dishField = recipes.fieldByName(recipe::Dish).index();
    const int productField = recipes.fieldByName(recipe::Product).index();
    const int countField = recipes.fieldByName(recipe::Count).index();
    QSet<QString> wanted;
    for (const Row& row : recipes.readMatching(recipe::Dish, dishNames, true)) {
        const Value& p = row[size_t(productField)];
        // Rows written for "Блины" and "блины" share one folded key and so form one list, in the
        // order read. A row without a product is kept too: the walk must stop at it as a missing
        // product, not skip it.
        ingredients_[caseFold(row[size_t(dishField)].asString())].push_back(
            {p, row[size_t(countField)]});
        if (!p.isNull())
            wanted.insert(p.asString());
    }
    nameField_ = products.fieldByName(product::Name).index();
    unitField_ = products.fieldByName(product::Unit).index();
    priceField_ = products.fieldByName(product::Price).index();
    // fieldIndex gives -1 for a table without this field, and product() then reports the calories
    // as unknown.
    energyField_ = products.fieldIndex(product::Energy);
    for (Row& row : products.readMatching(product::Name, wanted.values(), true)) {
        const Value& name = row[size_t(nameField_)];
        if (name.isNull())
            continue;
        const QString key = productKey(name.asString());
        if (!products_.contains(key)) // the first in the table's order
            products_.insert(key, std::move(row));
    }
}

// Serves one walk only: at_ starts at 0 and start does not rewind it. It points into the hashes of
// the StoredDishes, which must outlive it.
class StoredDishes::Rows : public DishRows {
public:
    Rows(const StoredDishes& stored, const QString& dish) : stored_(stored), dish_(dish) {}

    std::int32_t portions() override {
        const auto it = stored_.dishes_.constFind(dish_);
        // Thrown before there are any lines; walkDish turns it into the error text of a result
        // without lines.
        if (it == stored_.dishes_.constEnd())
            throw DatabaseError(QStringLiteral("Нет такого блюда: ") + dish_);
        return (*it)[size_t(stored_.portionsField_)].asInt();
    }
    QString dishName() override { return dish_; }
    void start() override {
        const auto it = stored_.ingredients_.constFind(caseFold(dish_));
        // A dish without ingredient rows is no error: next then ends at once and the estimate has
        // no lines.
        rows_ = it == stored_.ingredients_.constEnd() ? nullptr : &*it;
    }
    bool next(Ingredient& row) override {
        static const std::vector<Ingredient> none;
        const auto& rows = rows_ ? *rows_ : none;
        if (at_ >= rows.size())
            return false;
        row = rows[at_++];
        return true;
    }
    std::optional<Product> product(const Value& name) override {
        if (name.isNull())
            return std::nullopt;
        // Looked up by the key the constructor stored under, so "мука" in a row finds "Мука", and
        // the line carries the catalogue's spelling.
        const auto it = stored_.products_.constFind(productKey(name.asString()));
        if (it == stored_.products_.constEnd())
            return std::nullopt;
        const Row& r = *it;
        const Value unit = r[size_t(stored_.unitField_)];
        const Value energy = stored_.energyField_ < 0 ? Value() : r[size_t(stored_.energyField_)];
        Product p;
        p.name = r[size_t(stored_.nameField_)].asString();
        p.unit = unit.isNull() ? QString() : unit.asString();
        p.price = r[size_t(stored_.priceField_)].asDouble();
        p.energy = energy.isNull() ? std::nullopt : std::optional(energy.asInt());
        return p;
    }

private:
    const StoredDishes& stored_;
    QString dish_;
    const std::vector<Ingredient>* rows_ = nullptr;
    size_t at_ = 0;
};

WalkedDish StoredDishes::walk(const QString& dish, std::int32_t persons, QChar decimal) const {
    Rows rows(*this, dish);
    return walkDish(rows, persons, decimal);
}

} // namespace kitchen
