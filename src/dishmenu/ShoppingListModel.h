#pragma once

#include "dishmenu/ShoppingList.h"

#include <QAbstractTableModel>

// The shopping list as the view reads it: cells formatted when they are shown,
// so a list of thousands of products appears at once.
class ShoppingListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ShoppingListModel(QObject* parent) : QAbstractTableModel(parent) {}

    void setList(const std::vector<menu::Item>* items, QChar decimal);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const std::vector<menu::Item>* items_ = nullptr;
    QChar decimal_ = u'.';
};
