#include "dbctrls/DBLookupComboBox.h"

#include "boxes/ErrorBox.h"
#include "dbctrls/SelectorGuard.h"
#include "store/ReadBatch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>

namespace {
constexpr qint64 typeAheadResetMs = 2000;
constexpr int typeAheadMax = 32;

// The drop-down list. Its rows are all of one height, so that it opens
// without measuring every name, and the names it paints are read in one
// read transaction of the list table.
class LookupListView : public QListView {
public:
    explicit LookupListView(QWidget* parent) : QListView(parent) { setUniformItemSizes(true); }

protected:
    void paintEvent(QPaintEvent* event) override {
        const auto* names = qobject_cast<const LookupListModel*>(model());
        ReadBatch batch(names ? names->table() : nullptr);
        QListView::paintEvent(event);
    }
};
} // namespace

LookupListModel::LookupListModel(DataSource* list, const QString& field, QObject* parent)
    : QAbstractListModel(parent), list_(list), field_(field) {
    rows_ = list->table().isOpen() ? list->table().rowCount() : 0;
    resolveField();
    connect(list, &DataSource::reset, this, &LookupListModel::onReset);
    connect(list, &DataSource::rowInserted, this, &LookupListModel::onReset);
    connect(list, &DataSource::rowRemoved, this, &LookupListModel::onReset);
    connect(list, &DataSource::rowChanged, this, [this](int row, int) {
        if (row >= 0 && row < rows_)
            emit dataChanged(index(row), index(row));
    });
    // Names another program changed: rows going and coming, the box's item
    // keeping to its row, then every name drawn anew.
    connect(list, &DataSource::refreshRowsAboutToBeRemoved, this, [this](int row, int count) {
        running_ = row >= 0 && count > 0 && row + count <= rows_;
        if (running_)
            beginRemoveRows({}, row, row + count - 1);
    });
    connect(list, &DataSource::refreshRowsRemoved, this, [this] { endRun(false); });
    connect(list, &DataSource::refreshRowsAboutToBeInserted, this, [this](int row, int count) {
        running_ = row >= 0 && count > 0 && row <= rows_;
        if (running_)
            beginInsertRows({}, row, row + count - 1);
    });
    connect(list, &DataSource::refreshRowsInserted, this, [this] { endRun(true); });
    connect(list, &DataSource::refreshed, this, [this] {
        readFailure_.clear();
        const int now = list_->table().isOpen() ? list_->table().rowCount() : 0;
        if (now != rows_)
            onReset();
        else if (rows_ > 0)
            emit dataChanged(index(0), index(rows_ - 1));
    });
}

void LookupListModel::endRun(bool inserted) {
    if (!std::exchange(running_, false))
        return;
    rows_ = list_->table().isOpen() ? list_->table().rowCount() : 0;
    if (inserted)
        endInsertRows();
    else
        endRemoveRows();
}

// The list field's place in the open table; a name the table lacks is said
// where the developer looks, and the list shows empty names.
void LookupListModel::resolveField() {
    const Table& t = list_->table();
    const int f = t.isOpen() ? t.fieldIndex(field_) : -1;
    if (t.isOpen() && f < 0 && fieldIndex_ != -2)
        qWarning("%s: Field '%s' not found", qPrintable(list_->objectName()), qPrintable(field_));
    fieldIndex_ = t.isOpen() && f < 0 ? -2 : f;
}

void LookupListModel::onReset() {
    readFailure_.clear();
    beginResetModel();
    rows_ = list_->table().isOpen() ? list_->table().rowCount() : 0;
    resolveField();
    endResetModel();
}

int LookupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

QString LookupListModel::name(int row) const {
    Table& t = list_->table();
    if (fieldIndex_ < 0 || row < 0 || row >= rows_)
        return {};
    const Value v = t.rowValue(row, fieldIndex_);
    return v.isNull() ? QString() : v.asString();
}

QVariant LookupListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    try {
        return name(index.row());
    } catch (const DatabaseError& e) {
        readFailure_.report(this, &LookupListModel::readFailed, e.message());
        return {};
    }
}

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent) {
    setMaxVisibleItems(7);
    // Styles that open the list in place (Fusion among them) would show every
    // row at once; the list drops down below the box, seven rows high.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    setView(new LookupListView(this));
    refuseWheel(this);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::pick);
    connect(this, &QComboBox::highlighted, this, [this](int row) {
        if (list_ && !refreshing_)
            moveListTo(row);
    });
}

QString DBLookupComboBox::dataField() const {
    return property("dataField").toString();
}
QString DBLookupComboBox::keyField() const {
    return property("keyField").toString();
}

void DBLookupComboBox::setSources(DataSource* data, DataSource* list) {
    for (DataSource* old : {data_.data(), list_.data()})
        if (old)
            disconnect(old, nullptr, this, nullptr);
    data_ = data;
    list_ = list;
    shown_.reset();
    LookupListModel* oldModel = model_;
    model_ = new LookupListModel(list, property("listField").toString(), this);
    connect(model_, &LookupListModel::readFailed, this, [](const QString& m) { showErrorBox(m); });
    setModel(model_);
    delete oldModel;
    // A reset is followed by a change of the current row: one signal serves both.
    connect(data, &DataSource::currentChanged, this, [this] {
        if (!picking_)
            forgetTyped();
        followData();
    });
    connect(data, &DataSource::rowChanged, this, [this](int, int field) {
        if (field < 0 || data_->table().fieldDef(field).name == dataField())
            followData();
    });
    // The list model hears of these first (it was connected before).
    connect(list, &DataSource::reset, this, &DBLookupComboBox::placeShown);
    connect(list, &DataSource::rowInserted, this, &DBLookupComboBox::placeShown);
    connect(list, &DataSource::rowRemoved, this, &DBLookupComboBox::placeShown);
    connect(list, &DataSource::rowChanged, this, &DBLookupComboBox::placeShown);
    connect(list, &DataSource::refreshed, this, &DBLookupComboBox::placeShown);
    // The data row's value may be another one now.
    connect(data, &DataSource::refreshed, this, &DBLookupComboBox::followData);
    followData();
}

Value DBLookupComboBox::dataValue() const {
    try {
        const Table& data = data_->table();
        const int f = data.isOpen() ? data.fieldIndex(dataField()) : -1;
        return f >= 0 ? data.value(f) : Value();
    } catch (const std::exception&) {
        return {};
    }
}

void DBLookupComboBox::followData() {
    if (!data_ || !list_ || refreshing_)
        return;
    const Value v = dataValue();
    if (shown_ && *shown_ == v) {
        placeShown();
        return;
    }
    shown_ = v;
    refreshing_ = true;
    int row = -1;
    Table& list = list_->table();
    if (!v.isNull() && list.isOpen()) {
        try {
            if (list.locate(keyField(), v, false))
                row = list.currentRow();
        } catch (const std::exception&) {
            // A pending row of the list table that cannot be stored: the list
            // table stays where it is, and the value shows where it stands.
            try {
                row = list.findRow(keyField(), v, false);
            } catch (const std::exception&) {
                row = -1;
            }
        }
    }
    setCurrentIndex(row);
    refreshing_ = false;
}

void DBLookupComboBox::placeShown() {
    if (!data_ || !list_ || refreshing_)
        return;
    refreshing_ = true;
    int row = -1;
    Table& list = list_->table();
    if (shown_ && !shown_->isNull() && list.isOpen()) {
        try {
            row = list.findRow(keyField(), *shown_, false);
        } catch (const std::exception&) {
            row = -1;
        }
    }
    setCurrentIndex(row);
    refreshing_ = false;
}

void DBLookupComboBox::pick(int row) {
    if (!data_ || !model_ || row < 0 || row >= model_->rowCount())
        return;
    const QString name = model_->name(row);
    picking_ = true;
    guarded([&] {
        // The text typed into the row's cells first: a cell that cannot give
        // it (a number mistyped) keeps the row as it is, and says why.
        data_->takeTypedText();
        Table& data = data_->table();
        data.edit();
        data.fieldByName(dataField()).setValue(name);
    });
    picking_ = false;
    followData();
}

void DBLookupComboBox::forgetTyped() {
    typed_.clear();
    lastKey_.invalidate();
}

void DBLookupComboBox::focusInEvent(QFocusEvent* event) {
    forgetTyped();
    QComboBox::focusInEvent(event);
}

// Moving in the list moves the list table, when it can move: a pending row of
// its own that cannot be stored keeps it where it is, and that row's error is
// the business of the list table's own page, not of this box.
void DBLookupComboBox::moveListTo(int row) {
    try {
        list_->table().moveToRow(row);
    } catch (const std::exception&) {
    }
}

void DBLookupComboBox::showPopup() {
    if (list_ && list_->table().isOpen() && model_->rowCount() > 0)
        moveListTo(currentIndex() >= 0 ? currentIndex() : 0);
    QComboBox::showPopup();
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
