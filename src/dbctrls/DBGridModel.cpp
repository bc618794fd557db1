/*
 * Presents a table's view to Qt as rows and columns of text, reading values when data() is asked
 * for them and writing typed text back through setData(). columns_ and fields_ run in parallel, a
 * field index for each column and -1 where there is none, while rows_ is the row count the view
 * has been told, which can differ from the table's own until a handler catches up. Row changes
 * arrive as pairs of signals: the handler of the first makes the Qt begin call and notes it in
 * pending_, the handler of the second updates rows_ and makes the end call. When a pair cannot be
 * matched to the counts, the model falls back on a full reset.
 */
#include "dbctrls/DBGridModel.h"

#include "dbctrls/FieldText.h"
#include "errors/DatabaseError.h"

#include <QBrush>

DBGridModel::DBGridModel(DataSource* source, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), source_(source), columns_(std::move(columns)),
      decimal_(fieldtext::decimalSeparator()) {
    // Noted before the first reset, so that onReset() looks the fields up again only if the table
    // has opened or closed since.
    resolvedOpen_ = source->table().isOpen();
    resolveFields();
    rows_ = tableRows();
    connect(source, &DataSource::reset, this, &DBGridModel::onReset);
    connect(source, &DataSource::rowAboutToBeInserted, this, &DBGridModel::onAboutToInsert);
    connect(source, &DataSource::rowInserted, this, &DBGridModel::onRowInserted);
    connect(source, &DataSource::rowAboutToBeRemoved, this, &DBGridModel::onAboutToRemove);
    connect(source, &DataSource::rowRemoved, this, &DBGridModel::onRowRemoved);
    connect(source, &DataSource::rowChanged, this, [this](int row, int) { onRowChanged(row); });
    connect(source, &DataSource::refreshRowsAboutToBeRemoved, this,
            &DBGridModel::onRunAboutToBeRemoved);
    connect(source, &DataSource::refreshRowsRemoved, this, &DBGridModel::onRunRemoved);
    connect(source, &DataSource::refreshRowsAboutToBeInserted, this,
            &DBGridModel::onRunAboutToBeInserted);
    connect(source, &DataSource::refreshRowsInserted, this, &DBGridModel::onRunInserted);
    connect(source, &DataSource::refreshed, this, &DBGridModel::onRefreshed);
    // The sign in the row header depends on both the current row and the table's state, so either
    // change leads to the same handler.
    connect(source, &DataSource::currentChanged, this, &DBGridModel::onIndicator);
    connect(source, &DataSource::stateChanged, this, &DBGridModel::onIndicator);
}

// Names just the roles markData() answers, so the view need not ask for the cells' text again.
// With no rows there is no valid index to send.
void DBGridModel::remark() {
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole, Qt::ToolTipRole});
}

// The new column's number is the present column count: after three columns it is 3. computed_ is
// keyed by that number, so columns must not be moved or taken out later. fields_ gets its -1 here
// to stay in step with columns_.
int DBGridModel::addComputedColumn(const QString& title, int width,
                                   std::function<QString(int row)> text) {
    const int c = int(columns_.size());
    beginInsertColumns({}, c, c);
    GridColumn column;
    column.title = title;
    column.width = width;
    column.readOnly = true;
    columns_.push_back(column);
    fields_.push_back(-1);
    computed_[c] = std::move(text);
    endInsertColumns();
    return c;
}

void DBGridModel::recompute(int c) {
    if (rows_ > 0 && isComputed(c))
        emit dataChanged(index(0, c), index(rows_ - 1, c), {Qt::DisplayRole});
}

void DBGridModel::setDecimal(QChar decimal) {
    if (decimal == decimal_)
        return;
    decimal_ = decimal;
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

// The count the view should show: 0 for a closed table, 1 (the blank row) for an open table with
// no rows, otherwise the table's own count.
int DBGridModel::tableRows() const {
    const Table& t = source_->table();
    return t.isOpen() ? std::max(1, t.rowCount()) : 0;
}

// "Price|Unit price|80|ro" gives a read-only column 80 wide. "Name" alone takes its field as
// title, but "Name||60" has an empty title, because the default serves only when the part is
// absent. One malformed item throws, and no columns are returned at all.
std::vector<GridColumn> GridColumn::parse(const QStringList& items) {
    std::vector<GridColumn> columns;
    for (const QString& item : items) {
        const QStringList parts = item.split(u'|');
        GridColumn c;
        c.field = parts.value(0).trimmed();
        c.title = parts.value(1, c.field);
        bool ok = true;
        // An empty width is passed over, since toInt() would report it as a failure; the width
        // then stays 0.
        if (!parts.value(2).isEmpty())
            c.width = parts.value(2).toInt(&ok);
        const QString flag = parts.value(3);
        if (c.field.isEmpty() || parts.size() > 4 || !ok || c.width < 0 ||
            !(flag.isEmpty() || flag == u"ro" || flag == u"rw"))
            throw DatabaseError(QStringLiteral("Invalid grid column '%1'").arg(item));
        c.readOnly = flag == u"ro";
        columns.push_back(c);
    }
    return columns;
}

// The indexes hold for the table as it was opened, so this has to run again when it opens anew.
void DBGridModel::resolveFields() {
    fields_.clear();
    const Table& t = source_->table();
    for (const GridColumn& c : columns_)
        fields_.push_back(t.fieldIndex(c.field));
    // A column whose field the open table lacks shows nothing; say so where
    // the developer looks, once each time the table opens.
    if (t.isOpen())
        for (const QString& name : missingFields())
            qWarning("%s: Field '%s' not found", qPrintable(source_->objectName()),
                     qPrintable(name));
}

// A closed table reports nothing, or else every column would seem misspelled. Computed columns are
// left out because having no field is normal for them.
QStringList DBGridModel::missingFields() const {
    QStringList out;
    if (!source_->table().isOpen())
        return out;
    for (size_t c = 0; c < columns_.size(); ++c)
        if (fields_[c] < 0 && !isComputed(int(c)))
            out << columns_[c].field;
    return out;
}

// When two columns show the same field, the first one is returned.
int DBGridModel::columnOfField(int field) const {
    for (size_t c = 0; c < fields_.size(); ++c)
        if (fields_[c] == field)
            return int(c);
    return -1;
}

int DBGridModel::fieldOfColumn(int c) const {
    return fields_.at(size_t(c));
}

// A column without a field counts as text, so fieldDef() is never asked for index -1.
FieldType DBGridModel::fieldType(int c) const {
    const int f = fieldOfColumn(c);
    return f < 0 ? FieldType::String : source_->table().fieldDef(f).type;
}

int DBGridModel::fieldSize(int c) const {
    const int f = fieldOfColumn(c);
    return f < 0 ? 0 : source_->table().fieldDef(f).size;
}

// The model is flat: a cell has no children, so a valid parent has no rows, and likewise no
// columns below.
int DBGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DBGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DBGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_)
        return {};
    // A row's mark colours and explains every cell of it.
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::ToolTipRole)
        return markData(index.row(), role);
    // Looked up before the field, because a computed column has none and would otherwise come out
    // empty below.
    if (const auto it = computed_.find(index.column()); it != computed_.end())
        return computedData(index, role, it->second);
    const int f = fieldOfColumn(index.column());
    if (f < 0)
        return {};
    Table& t = source_->table();
    const FieldType type = t.fieldDef(f).type;
    // Runs while the view paints: a failed read shows an empty cell and is
    // reported once, from the event loop.
    const auto read = [&]() -> Value {
        try {
            return t.rowValue(index.row(), f);
        } catch (const DatabaseError& e) {
            readFailure_.report(this, &DBGridModel::readFailed, e.message());
            return {};
        }
    };
    // Only the display and edit roles call read(); type, size, separator and alignment are
    // answered without fetching the row's value.
    switch (role) {
    case FieldTypeRole:
        return int(type);
    case FieldSizeRole:
        return type == FieldType::String ? t.fieldDef(f).size : 0;
    case DecimalRole:
        return decimal_;
    case Qt::DisplayRole:
        return fieldtext::display(read(), type, decimal_);
    case Qt::EditRole:
        return fieldtext::editText(read(), type, decimal_);
    case Qt::TextAlignmentRole:
        return type == FieldType::String ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                         : int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

// Runs the mark function for each of the three roles of each cell asked for, so it should be
// quick. It is also called for row 0 when that is only the blank row of an empty view.
QVariant DBGridModel::markData(int row, int role) const {
    const QString why = mark_ ? mark_(row) : QString();
    if (why.isEmpty())
        return {};
    if (role == Qt::ToolTipRole)
        return why;
    return QBrush(role == Qt::BackgroundRole ? QColor(255, 220, 220) : QColor(139, 0, 0));
}

QVariant DBGridModel::computedData(const QModelIndex& index, int role,
                                   const std::function<QString(int)>& text) const {
    switch (role) {
    case Qt::DisplayRole:
        // The blank row is not a row of the table, so the column's function is not called for it.
        return index.row() < source_->table().rowCount() ? text(index.row()) : QString();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columnCount() ? QVariant(columns_[size_t(section)].title) : QVariant();
    const Table& t = source_->table();
    // A current row below 0 counts as row 0, which puts the sign on the blank row of an empty
    // view. Other rows get an empty text rather than Qt's row number.
    if (!t.isOpen() || section != std::max(0, t.currentRow()))
        return QString();
    switch (t.state()) {
    case Table::State::Insert:
        return QStringLiteral("*");
    case Table::State::Edit:
        return QStringLiteral("I");
    default:
        return QStringLiteral("▶");
    }
}

// Only the rows that lose and gain the mark are told.
void DBGridModel::onIndicator() {
    const Table& t = source_->table();
    const int now = t.isOpen() ? std::max(0, t.currentRow()) : -1;
    // The old row is named only if it still exists and differs from the new one. A move from row 2
    // to row 5 sends (2, 5); a change of state on row 5 sends (-1, 5), which still redraws its
    // sign.
    const int from =
        indicatorRow_ >= 0 && indicatorRow_ < rows_ && indicatorRow_ != now ? indicatorRow_ : -1;
    indicatorRow_ = now;
    emit indicatorMoved(from, now >= 0 && now < rows_ ? now : -1);
}

Qt::ItemFlags DBGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!columns_[size_t(index.column())].readOnly && fieldOfColumn(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

// The flags test also ensures that the column has a field, so f is a valid index below. Any
// exception on the way becomes editFailed and a false result.
bool DBGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int f = fieldOfColumn(index.column());
    try {
        Table& t = source_->table();
        const FieldDef& def = t.fieldDef(f);
        const QString text = value.toString();
        // A name is never cut to the field's size without a word.
        if (def.type == FieldType::String && fieldtext::tooLong(text, def.size))
            throw DatabaseError(fieldtext::cellRefusal(columns_[size_t(index.column())].title, text,
                                                       def.type, def.size, decimal_));
        // Parsed before edit(), so that text which does not fit the type is refused without
        // putting the row into editing.
        const Value v = fieldtext::parse(text, def.type, decimal_);
        t.edit();
        t.enterValue(f, v);
        return true;
    } catch (const std::exception& e) {
        emit editFailed(errors::messageOf(e));
        return false;
    }
}

void DBGridModel::onReset() {
    readFailure_.clear();
    beginResetModel();
    // Fields are looked up again only when the table has opened or closed, which also keeps the
    // warning about missing ones from repeating at each reset.
    if (source_->table().isOpen() != resolvedOpen_) {
        resolvedOpen_ = source_->table().isOpen();
        resolveFields();
    }
    rows_ = tableRows();
    endResetModel();
}

// The blank row of an empty view stands in for the first real row, so the
// first insertion and the last removal change values, not the row count.
void DBGridModel::onAboutToInsert(int row) {
    // Row may equal rows_, which is an insertion at the end. When the table has no rows yet,
    // pending_ stays None and finishRowChange() only redraws: the count shown is 1 before and
    // after.
    pending_ = Pending::None;
    if (source_->table().rowCount() > 0 && row >= 0 && row <= rows_) {
        beginInsertRows({}, row, row);
        pending_ = Pending::Insert;
    }
}

void DBGridModel::onRowInserted() {
    finishRowChange(Pending::Insert);
}

void DBGridModel::onAboutToRemove(int row) {
    pending_ = Pending::None;
    // With two rows a removal takes the count shown from 2 to 1. With one row it stays at 1, as
    // the blank row takes its place, so nothing is begun.
    if (source_->table().rowCount() > 1 && row >= 0 && row < rows_) {
        beginRemoveRows({}, row, row);
        pending_ = Pending::Remove;
    }
}

void DBGridModel::onRowRemoved() {
    finishRowChange(Pending::Remove);
}

// Ends the change if its begin call was made. Otherwise a differing count means a reset, and an
// equal count means only the values changed.
void DBGridModel::finishRowChange(Pending kind) {
    if (std::exchange(pending_, Pending::None) == kind) {
        // rows_ must change before the end call, since views ask for rowCount() while handling it.
        rows_ = tableRows();
        if (kind == Pending::Insert)
            endInsertRows();
        else
            endRemoveRows();
    } else if (tableRows() != rows_) {
        onReset();
    } else if (rows_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    }
}

void DBGridModel::onRowChanged(int row) {
    if (row >= 0 && row < rows_)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DBGridModel::onRunAboutToBeRemoved(int row, int count) {
    pending_ = Pending::None;
    if (row < 0 || count <= 0 || row + count > rows_)
        return;
    // If rows remain, just the run goes: a run of 2 at row 1 removes rows 1 to 2. If the run is
    // the whole table, every row shown goes and onRunRemoved() brings the blank one back.
    if (count < source_->table().rowCount()) {
        beginRemoveRows({}, row, row + count - 1);
        pending_ = Pending::Remove;
    } else {
        beginRemoveRows({}, 0, rows_ - 1);
        pending_ = Pending::RemoveAll;
    }
}

void DBGridModel::onRunRemoved() {
    const Pending kind = std::exchange(pending_, Pending::None);
    if (kind == Pending::Remove) {
        rows_ = tableRows();
        endRemoveRows();
    } else if (kind == Pending::RemoveAll) {
        // Two separate steps, because Qt needs the count to match each begin and end pair: first
        // down to 0, then the blank row comes in as an insertion.
        rows_ = 0;
        endRemoveRows();
        if (const int blank = tableRows(); blank > 0) {
            beginInsertRows({}, 0, blank - 1);
            rows_ = blank;
            endInsertRows();
        }
    }
    // Catches a run that was refused at its start, or a count that came out different from the one
    // announced.
    if (rows_ != tableRows())
        onReset();
}

void DBGridModel::onRunAboutToBeInserted(int row, int count) {
    pending_ = Pending::None;
    if (row < 0 || count <= 0 || row > rows_)
        return;
    if (source_->table().rowCount() > 0) {
        beginInsertRows({}, row, row + count - 1);
        pending_ = Pending::Insert;
    } else {
        // Nothing is begun yet: the blank row has to go first, and onRunInserted() does both steps
        // once the rows are there.
        pending_ = Pending::InsertIntoBlank;
    }
}

void DBGridModel::onRunInserted() {
    const Pending kind = std::exchange(pending_, Pending::None);
    if (kind == Pending::Insert) {
        rows_ = tableRows();
        endInsertRows();
    } else if (kind == Pending::InsertIntoBlank) {
        // Three rows coming into an empty view: row 0 is removed and rows_ becomes 0, then rows 0
        // to 2 are inserted and rows_ becomes 3.
        if (rows_ > 0) {
            beginRemoveRows({}, 0, rows_ - 1);
            rows_ = 0;
            endRemoveRows();
        }
        if (const int now = tableRows(); now > 0) {
            beginInsertRows({}, 0, now - 1);
            rows_ = now;
            endInsertRows();
        }
    }
    if (rows_ != tableRows())
        onReset();
}

// Clearing the failure lets a new failed read be reported again. Equal counts do not mean equal
// values, so all cells are redrawn.
void DBGridModel::onRefreshed() {
    readFailure_.clear();
    if (rows_ != tableRows())
        onReset();
    else if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    // Comes last because onIndicator() checks its rows against rows_, which must be up to date by
    // then.
    onIndicator();
}
