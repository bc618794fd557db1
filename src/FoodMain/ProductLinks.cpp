/*
 * Tells, for one ingredient row, whether the catalogue has its product and in what unit. mark()
 * and unit() both ask lookUp(), which keeps each answer in known_ under the folded product name. A
 * change in the products source empties known_ and makes the ingredients' model ask again.
 */
#include "FoodMain/ProductLinks.h"

#include "dbctrls/DBGridModel.h"
#include "dbctrls/DataSource.h"
#include "errors/DatabaseError.h"
#include "kitchen/Definitions.h"
#include "kitchen/ProductMatch.h"

ProductLinks::ProductLinks(DataSource* products, Table& recipes, DBGridModel* ingredients,
                           QObject* parent)
    : QObject(parent), products_(products->table()), recipes_(recipes), ingredients_(ingredients) {
    // The model calls back into this object, so the object has to live as long as the model asks
    // for marks.
    ingredients->setRowMark([this](int row) { return mark(row); });
    connect(products, &DataSource::reset, this, &ProductLinks::forget);
    connect(products, &DataSource::rowInserted, this, &ProductLinks::forget);
    connect(products, &DataSource::rowRemoved, this, &ProductLinks::forget);
    connect(products, &DataSource::rowChanged, this, &ProductLinks::forget);
    connect(products, &DataSource::refreshed, this, &ProductLinks::forget);
}

void ProductLinks::forget() {
    // Emptied before the model is told, or the rows would be drawn again from the old answers.
    known_.clear();
    if (ingredients_) {
        ingredients_->remark();
        ingredients_->recompute(unitColumn_);
    }
}

// Nothing means the product is missing; an empty string means it has no unit, or the row cannot be
// judged yet.
std::optional<QString> ProductLinks::lookUp(int row, QString* name) const {
    const int field = recipes_.fieldIndex(kitchen::recipe::Product);
    if (field < 0 || !products_.isOpen())
        return QString();
    const Value product = recipes_.rowValue(row, field);
    if (product.isNull())
        return QString(); // a row still being filled in
    if (name)
        *name = product.asString();
    const QString key = kitchen::productKey(product.asString());
    auto it = known_.constFind(key);
    if (it == known_.constEnd()) {
        std::optional<QString> unit;
        if (const int found = kitchen::findProduct(products_, product); found >= 0) {
            const int unitField = products_.fieldIndex(kitchen::product::Unit);
            const Value v = unitField < 0 ? Value() : products_.rowValue(found, unitField);
            unit = v.isNull() ? QString() : v.asString();
        }
        // A missing product is kept too, so it is searched for once. A read that throws never gets
        // here and is tried again at the next call.
        it = known_.insert(key, unit);
    }
    return *it;
}

QString ProductLinks::unit(int row) const {
    try {
        return lookUp(row).value_or(QString());
    } catch (const DatabaseError&) {
        return {}; // unreadable now: the grid reports the read itself
    }
}

QString ProductLinks::mark(int row) const {
    try {
        QString name;
        // Tests that there is an answer, not its text: a product without a unit is not marked.
        if (lookUp(row, &name))
            return {};
        return QStringLiteral("Продукта «%1» нет в каталоге продуктов (его переименовали или "
                              "удалили): смета остановится на этой строке. Выберите продукт из "
                              "каталога или верните его в каталог")
            .arg(name);
    } catch (const DatabaseError&) {
        return {}; // unreadable now: the grid reports the read itself
    }
}
