#pragma once

#include "store/Table.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <optional>

class DataSource;
class DBGridModel;

// Marks the ingredient rows whose product is not in the catalogue (renamed or
// deleted since), letter case ignored as the estimate looks products up, and
// gives the unit of the product a row names. Each product name is looked up
// once, when a row of it is first drawn, until the products table changes;
// then every row is looked at anew. Nothing is changed.
class ProductLinks : public QObject {
public:
    ProductLinks(DataSource* products, Table& recipes, DBGridModel* ingredients, QObject* parent);

    // Why the row is marked (its tooltip); empty when its product is there.
    QString mark(int row) const;
    // The unit of the row's product in the catalogue; empty when it is not there.
    QString unit(int row) const;
    // The ingredients grid's column that shows unit(), drawn anew with the marks.
    void setUnitColumn(int column) { unitColumn_ = column; }

private:
    void forget();
    // The row's product as the catalogue has it: its unit (possibly empty),
    // nothing when it is not there or the row names none yet.
    std::optional<QString> lookUp(int row, QString* name = nullptr) const;

    Table& products_;
    Table& recipes_;
    QPointer<DBGridModel> ingredients_;
    // Folded product name -> its unit, nothing when it is not in the catalogue.
    mutable QHash<QString, std::optional<QString>> known_;
    int unitColumn_ = -1;
};
