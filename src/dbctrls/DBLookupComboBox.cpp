#include "DBLookupComboBox.h"

#include "ErrorBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>

namespace {
constexpr qint64 typeAheadResetMs = 2000;
constexpr int typeAheadMax = 32;
} // namespace

LookupListModel::LookupListModel(DataSource* list, const QString& field, QObject* parent)
    : QAbstractListModel(parent), list_(list), field_(field) {
    rows_ = list->table().isOpen() ? list->table().rowCount() : 0;
    connect(list, &DataSource::reset, this, &LookupListModel::onReset);
    connect(list, &DataSource::rowInserted, this, &LookupListModel::onReset);
    connect(list, &DataSource::rowRemoved, this, &LookupListModel::onReset);
    connect(list, &DataSource::rowChanged, this, [this](int row, int) {
        if (row >= 0 && row < rows_)
            emit dataChanged(index(row), index(row));
    });
}

void LookupListModel::onReset() {
    readFailing_ = false;
    beginResetModel();
    rows_ = list_->table().isOpen() ? list_->table().rowCount() : 0;
    endResetModel();
}

int LookupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

QString LookupListModel::name(int row) const {
    Table& t = list_->table();
    const int f = t.fieldIndex(field_);
    if (f < 0 || row < 0 || row >= rows_)
        return {};
    const Value v = t.rowValue(row, f);
    return v.isNull() ? QString() : v.asString();
}

QVariant LookupListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    try {
        return name(index.row());
    } catch (const DatabaseError& e) {
        if (!readFailing_) {
            readFailing_ = true;
            QMetaObject::invokeMethod(
                const_cast<LookupListModel*>(this),
                [this, m = e.message()] { emit const_cast<LookupListModel*>(this)->readFailed(m); },
                Qt::QueuedConnection);
        }
        return {};
    }
}

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent) {
    setMaxVisibleItems(7);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    auto* view = new QListView(this);
    view->setUniformItemSizes(true);
    setView(view);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::pick);
    connect(this, &QComboBox::highlighted, this, [this](int row) {
        if (list_ && !refreshing_)
            guarded([&] { list_->table().moveToRow(row); });
    });
}

QString DBLookupComboBox::dataField() const {
    return property("dataField").toString();
}
QString DBLookupComboBox::keyField() const {
    return property("keyField").toString();
}

void DBLookupComboBox::setSources(DataSource* data, DataSource* list) {
    data_ = data;
    list_ = list;
    model_ = new LookupListModel(list, property("listField").toString(), this);
    connect(model_, &LookupListModel::readFailed, this, [](const QString& m) { showErrorBox(m); });
    setModel(model_);
    // A reset is followed by a change of the current row: one signal serves both.
    connect(data, &DataSource::currentChanged, this, &DBLookupComboBox::refreshShown);
    connect(data, &DataSource::rowChanged, this, [this](int, int field) {
        if (field < 0 || data_->table().fieldDef(field).name == dataField())
            refreshShown();
    });
    connect(list, &DataSource::reset, this, &DBLookupComboBox::refreshShown);
    refreshShown();
}

// Shows the current row's value, moving the list table to the row that has it.
void DBLookupComboBox::refreshShown() {
    if (!data_ || !list_ || refreshing_)
        return;
    refreshing_ = true;
    int shown = -1;
    guarded([&] {
        Table& data = data_->table();
        Table& list = list_->table();
        const int f = data.isOpen() ? data.fieldIndex(dataField()) : -1;
        const Value v = f >= 0 ? data.value(f) : Value();
        if (!v.isNull() && list.isOpen() && list.locate(keyField(), v, false))
            shown = list.currentRow();
    });
    setCurrentIndex(shown);
    refreshing_ = false;
}

void DBLookupComboBox::pick(int row) {
    if (!data_ || !model_ || row < 0 || row >= model_->rowCount())
        return;
    const QString name = model_->name(row);
    guarded([&] {
        Table& data = data_->table();
        data.edit();
        data.fieldByName(dataField()).setValue(name);
    });
    refreshShown();
}

void DBLookupComboBox::showPopup() {
    if (list_ && list_->table().isOpen() && model_->rowCount() > 0) {
        const int row = currentIndex() >= 0 ? currentIndex() : 0;
        if (!guarded([&] { list_->table().moveToRow(row); }))
            return;
    }
    QComboBox::showPopup();
}

void DBLookupComboBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* event) {
    const int n = model_ ? model_->rowCount() : 0;
    const int cur = currentIndex();
    switch (event->key()) {
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier)
            break;
        pick(std::min(n - 1, cur + 1));
        return event->accept();
    case Qt::Key_Up:
        if (event->modifiers() & Qt::AltModifier)
            break;
        pick(std::max(0, cur - 1));
        return event->accept();
    case Qt::Key_Home:
        pick(0);
        return event->accept();
    case Qt::Key_End:
        pick(n - 1);
        return event->accept();
    case Qt::Key_Backspace:
        typed_.chop(1);
        lastKey_.start();
        return event->accept();
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.front().isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        if (!lastKey_.isValid() || lastKey_.elapsed() > typeAheadResetMs)
            typed_.clear();
        lastKey_.start();
        if (typed_.size() + text.size() <= typeAheadMax)
            typed_ += text;
        int row = -1;
        guarded([&] {
            row = list_ ? list_->table().findPrefix(property("listField").toString(), typed_) : -1;
        });
        if (row >= 0)
            pick(row);
        else
            QApplication::beep();
        return event->accept();
    }
    QComboBox::keyPressEvent(event);
}
