#include "FoodMain/ProductLinks.h"

#include "dbctrls/DBGridModel.h"
#include "dbctrls/DataSource.h"
#include "errors/DatabaseError.h"
#include "kitchen/Definitions.h"
#include "kitchen/ProductMatch.h"

ProductLinks::ProductLinks(DataSource* products, Table& recipes, DBGridModel* ingredients,
                           QObject* parent)
    : QObject(parent), products_(products->table()), recipes_(recipes), ingredients_(ingredients) {
    ingredients->setRowMark([this](int row) { return mark(row); });
    connect(products, &DataSource::reset, this, &ProductLinks::forget);
    connect(products, &DataSource::rowInserted, this, &ProductLinks::forget);
    connect(products, &DataSource::rowRemoved, this, &ProductLinks::forget);
    connect(products, &DataSource::rowChanged, this, &ProductLinks::forget);
}

void ProductLinks::forget() {
    known_.clear();
    if (ingredients_)
        ingredients_->remark();
}

QString ProductLinks::mark(int row) const {
    try {
        const int field = recipes_.fieldIndex(kitchen::recipe::Product);
        if (field < 0 || !products_.isOpen())
            return {};
        const Value product = recipes_.rowValue(row, field);
        if (product.isNull())
            return {}; // a row still being filled in
        const QString name = product.asString();
        const QString key = kitchen::productKey(name);
        auto it = known_.constFind(key);
        if (it == known_.constEnd())
            it = known_.insert(key, kitchen::findProduct(products_, product) >= 0);
        if (*it)
            return {};
        return QStringLiteral("Продукта «%1» нет в каталоге продуктов (его переименовали или "
                              "удалили): смета остановится на этой строке. Выберите продукт из "
                              "каталога или верните его в каталог")
            .arg(name);
    } catch (const DatabaseError&) {
        return {}; // unreadable now: the grid reports the read itself
    }
}
