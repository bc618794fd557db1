#pragma once

#include "store/Table.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class DataSource;
class DBGridModel;

// Marks the ingredient rows whose product is not in the catalogue (renamed or
// deleted since), letter case ignored as the estimate looks products up. Each
// product name is looked up once, when a row of it is first drawn, until the
// products table changes; then every row is looked at anew. Nothing is changed.
class ProductLinks : public QObject {
public:
    ProductLinks(DataSource* products, Table& recipes, DBGridModel* ingredients, QObject* parent);

    // Why the row is marked (its tooltip); empty when its product is there.
    QString mark(int row) const;

private:
    void forget();

    Table& products_;
    Table& recipes_;
    QPointer<DBGridModel> ingredients_;
    mutable QHash<QString, bool> known_; // folded product name -> in the catalogue
};
