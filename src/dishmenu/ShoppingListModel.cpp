/*
 * Offers a borrowed vector of shopping items to a view as a flat, read-only table of five columns.
 */
#include "dishmenu/ShoppingListModel.h"

#include "csvfile/CsvWriter.h"
#include "export/EstimateDocument.h"

// The vector is not copied, so it must stay alive and unchanged until the next call; nullptr
// empties the table. The reset makes the view drop all it knew of the old rows.
void ShoppingListModel::setList(const std::vector<menu::Item>* items, QChar decimal) {
    beginResetModel();
    items_ = items;
    decimal_ = decimal;
    endResetModel();
}

int ShoppingListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !items_ ? 0 : int(items_->size());
}

int ShoppingListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

// Alignment is answered apart from the text: product and unit to the left, the three number
// columns to the right.
QVariant ShoppingListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !items_ || index.row() >= int(items_->size()))
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 || index.column() == 2
                   ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const menu::Item& item = (*items_)[size_t(index.row())];
    switch (index.column()) {
    case 0:
        return item.product;
    case 1:
        return csvfile::writtenNumber(item.quantity, decimal_);
    case 2:
        return item.unit;
    case 3:
        return doc::price(item.price, decimal_);
    case 4:
        return doc::money(item.cost, decimal_);
    }
    return {};
}

QVariant ShoppingListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // value() gives an empty string for a section out of range, where operator[] would not allow
    // it.
    return doc::shoppingHeaders().value(section);
}
