// The persons of a dish of the menu, changed in the menu's own list: the
// "Персон" cell takes a whole number from 1 to 32000 (F2, a double click or
// typing over it), stored at once, and the figures follow.
#include "dishmenu/DishMenuWindow.h"

#include "boxes/ErrorBox.h"

#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

constexpr int PersonsColumn = 1;
const QString Persons = QStringLiteral("Persons");

// A spin box over the cell's text, which stays plain digits.
class PersonsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QSpinBox(parent);
        box->setObjectName(QStringLiteral("MenuPersonsEditor"));
        box->setRange(1, 32000);
        box->setFrame(false);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QSpinBox*>(editor)->setValue(index.data(Qt::EditRole).toString().toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* box = static_cast<QSpinBox*>(editor);
        box->interpretText();
        model->setData(index, QString::number(box->value()), Qt::EditRole);
    }
};

} // namespace

void DishMenuWindow::bindPersonsEditing() {
    dishesView_->setItemDelegateForColumn(PersonsColumn, new PersonsDelegate(dishesView_));
    dishesView_->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    connect(dishesView_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // The list is filled with this signal blocked: this is the cook's edit.
        if (item->column() != PersonsColumn)
            return;
        const int row = item->row();
        const int persons = item->text().toInt();
        // Shown again from what is stored, whatever came of it.
        QMetaObject::invokeMethod(
            this, [this, row, persons] { setPersons(row, persons); }, Qt::QueuedConnection);
    });
}

// Only the persons' cells take an edit.
void DishMenuWindow::markEditable(int row) {
    for (int c = 0; c < dishesView_->columnCount(); ++c)
        if (QTableWidgetItem* item = dishesView_->item(row, c))
            item->setFlags(c == PersonsColumn ? item->flags() | Qt::ItemIsEditable
                                              : item->flags() & ~Qt::ItemIsEditable);
}

bool DishMenuWindow::setPersons(int row, int persons) {
    if (!ready() || row < 0 || row >= menuTbl_.rowCount())
        return false;
    const bool stored = guarded([&] {
        menuTbl_.moveToRow(row);
        const Value now = menuTbl_.fieldByName(Persons).value();
        if (!now.isNull() && now.asInt() == persons)
            return;
        try {
            menuTbl_.edit();
            menuTbl_.fieldByName(Persons).setValue(Value(std::int32_t(persons)));
            menuTbl_.post();
        } catch (...) {
            menuTbl_.cancel();
            throw;
        }
    });
    recompute();
    dishesView_->setCurrentCell(row, PersonsColumn);
    return stored;
}
