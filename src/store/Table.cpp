#include "Table.h"

#include "DatabaseError.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QByteArray sqliteHeader("SQLite format 3\0", 16);

// A file we did not write is trusted only after its header and a quick check.
void checkFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw DatabaseError(
            QStringLiteral("The table file cannot be read (%1)").arg(f.errorString()));
    if (f.read(16) != sqliteHeader)
        throw DatabaseError(QStringLiteral("The file is not a table of this program"));
}

void quickCheck(sql::Connection& conn) {
    sql::Statement st(conn, QStringLiteral("PRAGMA quick_check"));
    if (!st.step() || st.text(0) != u"ok")
        throw DatabaseError(QStringLiteral("The table file is damaged"));
}

} // namespace

Table::Table(const QString& componentName) : name_(componentName) {}

Table::~Table() = default;

QString Table::fileName() const {
    return path_ + QStringLiteral(".db");
}

bool Table::exists() const {
    return QFileInfo(fileName()).isFile();
}

void Table::raise(const QString& message) const {
    throw DatabaseError(errors::prefixed(name_, message));
}

void Table::checkActive() const {
    if (!isOpen())
        raise(QString::fromLatin1(errors::closedDataset));
}

void Table::open() {
    if (isOpen())
        return;
    const QString table = QFileInfo(path_).fileName();
    try {
        if (!exists())
            throw DatabaseError(QStringLiteral("Table does not exist: %1").arg(fileName()));
        checkFile(fileName());
        auto conn =
            std::make_unique<sql::Connection>(fileName(), sql::Connection::Mode::OpenExisting);
        quickCheck(*conn);
        conn->exec("PRAGMA synchronous = EXTRA");
        TableSchema schema = schema::read(*conn, table);
        fields_ = schema.fields;
        store_ = std::make_unique<RowStore>(std::move(conn), table, std::move(schema));
        state_ = State::Browse;
        reload();
    } catch (const DatabaseError& e) {
        store_.reset();
        fields_.clear();
        view_.clear();
        placesValid_ = false;
        state_ = State::Inactive;
        raise(e.message());
    }
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    notify(TableChange::Kind::Reset);
    fire(AfterScroll);
}

void Table::create() {
    const QString table = QFileInfo(path_).fileName();
    if (exists())
        raise(QStringLiteral("Table already exists: %1").arg(fileName()));
    try {
        sql::Connection conn(fileName(), sql::Connection::Mode::Create);
        conn.exec("PRAGMA synchronous = EXTRA");
        schema::create(conn, table, fieldDefs_, indexDefs_);
    } catch (const DatabaseError& e) {
        QFile::remove(fileName()); // only ever a file this call made
        raise(e.message());
    }
}

void Table::close() {
    if (!isOpen())
        return;
    store_.reset();
    fields_.clear();
    view_.clear();
    placesValid_ = false;
    buffer_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    state_ = State::Inactive;
    notify(TableChange::Kind::Reset);
}

int Table::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Field Table::fieldByName(const QString& name) {
    const int i = fieldIndex(name);
    if (i < 0)
        raise(QString::fromLatin1(errors::fieldNotFound).arg(name));
    return Field(*this, i);
}

Value Table::value(int field) const {
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_.at(size_t(field));
    if (cur_ < 0 || !store_)
        return {};
    return store_->read(view_[size_t(cur_)]).at(size_t(field));
}

Value Table::storedValue(int field) const {
    if (cur_ < 0 || !store_ || state_ == State::Insert)
        return {};
    return store_->read(view_[size_t(cur_)]).at(size_t(field));
}

Value Table::coerce(int field, const Value& value) const {
    const FieldDef& def = fields_.at(size_t(field));
    if (value.isNull())
        return {};
    switch (def.type) {
    case FieldType::String: {
        const QString s = value.asString().left(def.size);
        return s.isEmpty() ? Value() : Value(s);
    }
    case FieldType::Integer: {
        if (value.isText()) {
            if (value.asString().trimmed().isEmpty())
                return {};
            bool ok = false;
            const int n = value.asString().trimmed().toInt(&ok);
            if (!ok)
                throw DatabaseError(
                    QStringLiteral("'%1' is not a valid integer value").arg(value.asString()));
            return Value(std::int32_t(n));
        }
        const double d = value.asDouble();
        if (!(d >= std::numeric_limits<std::int32_t>::min() &&
              d <= std::numeric_limits<std::int32_t>::max()))
            throw DatabaseError(QStringLiteral("Value %1 is out of range").arg(value.asString()));
        return Value(std::int32_t(std::lround(d)));
    }
    case FieldType::Currency:
    case FieldType::Float: {
        if (value.isText()) {
            if (value.asString().trimmed().isEmpty())
                return {};
            bool ok = false;
            const double d = value.asString().trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(d))
                throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value")
                                        .arg(value.asString()));
            return Value(d);
        }
        const double d = value.asDouble();
        if (!std::isfinite(d))
            throw DatabaseError(QStringLiteral("Invalid floating point operation"));
        return Value(d);
    }
    }
    return {};
}

void Table::setValue(int field, const Value& value) {
    checkActive();
    if (state_ == State::Browse)
        raise(QString::fromLatin1(errors::notEditing));
    buffer_.at(size_t(field)) = coerce(field, value);
    modified_ = true;
    notify(TableChange::Kind::RowChanged, currentRow(), field);
}

std::optional<RowFilter> Table::activeFilter() const {
    if (!filtered_ || filterField_.isEmpty()) // no condition set: nothing to restrict
        return std::nullopt;
    const int f = fieldIndex(filterField_);
    if (f < 0)
        raise(QString::fromLatin1(errors::fieldNotFound).arg(filterField_));
    return RowFilter{f, filterValue_};
}

void Table::reload() {
    store_->forget();
    view_ = store_->load(activeFilter());
    placesValid_ = false;
}

void Table::checkBrowseMode() {
    checkActive();
    if (state_ == State::Edit || state_ == State::Insert) {
        notify(TableChange::Kind::UpdateRecord);
        if (modified_)
            post();
        else
            cancel();
    }
}

void Table::settle(int index) {
    const int n = int(view_.size());
    cur_ = n == 0 ? -1 : std::clamp(index, 0, n - 1);
    bof_ = eof_ = (n == 0);
}

void Table::first() {
    checkBrowseMode();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    notify(TableChange::Kind::Current);
    fire(AfterScroll);
}

void Table::next() {
    moveBy(1);
}
void Table::prior() {
    moveBy(-1);
}

void Table::moveBy(int distance) {
    checkBrowseMode();
    if ((distance > 0 && eof_) || (distance < 0 && bof_) || distance == 0)
        return;
    bof_ = eof_ = false;
    const int n = int(view_.size());
    int target = cur_ + distance;
    if (target >= n) {
        target = n - 1;
        eof_ = true;
    } else if (target < 0) {
        target = 0;
        bof_ = true;
    }
    cur_ = n == 0 ? -1 : target;
    if (n == 0)
        bof_ = eof_ = true;
    notify(TableChange::Kind::Current);
    fire(AfterScroll);
}

void Table::moveToRow(int row) {
    checkActive();
    if (row == currentRow() || row < 0 || row >= rowCount())
        return;
    // Remember the target by its id: storing or dropping a pending row may shift rows.
    int viewIndex = row;
    if (state_ == State::Insert && row > insertPos_)
        viewIndex = row - 1;
    const RowId target = view_[size_t(viewIndex)];
    checkBrowseMode();
    const int index = indexOf(target);
    if (index < 0 || index == cur_)
        return;
    cur_ = index;
    bof_ = eof_ = false;
    notify(TableChange::Kind::Current);
    fire(AfterScroll);
}

bool Table::locate(const QString& field, const Value& value, bool caseInsensitive) {
    checkBrowseMode();
    const int f = fieldIndex(field);
    if (f < 0)
        raise(QString::fromLatin1(errors::fieldNotFound).arg(field));
    const auto id = store_->find(f, value, caseInsensitive, activeFilter());
    if (!id)
        return false;
    const int index = indexOf(*id);
    if (index < 0)
        return false;
    cur_ = index;
    bof_ = eof_ = false;
    notify(TableChange::Kind::Current);
    fire(AfterScroll);
    return true;
}

int Table::findPrefix(const QString& field, const QString& prefix) {
    checkActive();
    const Field f = fieldByName(field);
    const auto id = store_->findPrefix(f.index(), prefix, activeFilter());
    const int index = id ? indexOf(*id) : -1;
    if (index >= 0 && state_ == State::Insert && index >= insertPos_)
        return index + 1; // the row being inserted stands before it
    return index;
}

int Table::findRow(const QString& field, const Value& value, bool caseInsensitive) {
    checkActive();
    const Field f = fieldByName(field);
    const auto id = store_->find(f.index(), value, caseInsensitive, activeFilter());
    const int index = id ? indexOf(*id) : -1;
    if (index >= 0 && state_ == State::Insert && index >= insertPos_)
        return index + 1; // the row being inserted stands before it
    return index;
}

// Where the row with this id stands in the view, or -1. The map from ids to
// places is made when first asked for after the view changed, so a run of
// look-ups over an unchanged view costs one pass.
int Table::indexOf(RowId id) const {
    if (!placesValid_) {
        places_.clear();
        places_.reserve(qsizetype(view_.size()));
        for (size_t i = 0; i < view_.size(); ++i)
            places_.insert(view_[i], int(i));
        placesValid_ = true;
    }
    return places_.value(id, -1);
}

// Where a row with this id and these values stands (or would stand) in the view.
int Table::positionFor(RowId id, const Row& row) const {
    const auto it = std::partition_point(view_.begin(), view_.end(), [&](RowId other) {
        return store_->before(other, store_->read(other), id, row);
    });
    return int(it - view_.begin());
}

void Table::edit() {
    checkActive();
    if (state_ != State::Browse)
        return;
    if (view_.empty()) {
        insert();
        return;
    }
    buffer_ = store_->read(view_[size_t(cur_)]);
    modified_ = false;
    state_ = State::Edit;
    notify(TableChange::Kind::State);
}

void Table::insert() {
    checkBrowseMode();
    startInsert(cur_ < 0 ? 0 : cur_);
}

void Table::append() {
    checkBrowseMode();
    startInsert(int(view_.size()));
}

void Table::startInsert(int position) {
    notify(TableChange::Kind::RowAboutToBeInserted, position);
    buffer_.assign(fields_.size(), Value());
    modified_ = false;
    insertPos_ = position;
    state_ = State::Insert;
    bof_ = eof_ = false;
    notify(TableChange::Kind::RowInserted, position);
    notify(TableChange::Kind::State);
    fire(AfterInsert);
    fire(AfterScroll);
}

void Table::post() {
    checkActive();
    if (state_ == State::Browse)
        raise(QString::fromLatin1(errors::notEditing));
    notify(TableChange::Kind::UpdateRecord);
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].required && buffer_[i].isNull()) {
            notify(TableChange::Kind::FocusField, currentRow(), int(i));
            throw DatabaseError(QString::fromLatin1(errors::fieldRequired).arg(fields_[i].name),
                                fields_[i].name);
        }
    }
    const bool inserting = state_ == State::Insert;
    const int oldIndex = inserting ? insertPos_ : cur_;
    RowId id = 0;
    try {
        if (inserting) {
            id = store_->insert(buffer_);
        } else {
            id = view_[size_t(cur_)];
            store_->update(id, buffer_);
        }
    } catch (const DatabaseError& e) {
        if (e.message() == QLatin1String(errors::keyViolation) &&
            !store_->schema().keyFields.isEmpty())
            notify(TableChange::Kind::FocusField, currentRow(),
                   fieldIndex(store_->schema().keyFields.first()));
        raise(e.message());
    }
    placesValid_ = false;
    if (!inserting)
        view_.erase(view_.begin() + cur_);
    posted_ = buffer_;
    postedFields_ = fields_;
    int index = oldIndex;
    postedCurrent_ = store_->matches(buffer_, activeFilter());
    if (postedCurrent_) {
        index = positionFor(id, buffer_);
        view_.insert(view_.begin() + index, id);
    }
    state_ = State::Browse;
    buffer_.clear();
    modified_ = false;
    settle(index);
    if (!inserting && postedCurrent_ && index == oldIndex) {
        notify(TableChange::Kind::RowChanged, index);
        notify(TableChange::Kind::State);
    } else {
        notify(TableChange::Kind::Reset);
    }
    fire(AfterPost);
}

void Table::cancel() {
    if (!isOpen() || state_ == State::Browse)
        return;
    const bool inserting = state_ == State::Insert;
    const int row = currentRow();
    if (inserting)
        notify(TableChange::Kind::RowAboutToBeRemoved, row);
    state_ = State::Browse;
    buffer_.clear();
    modified_ = false;
    if (inserting) {
        settle(insertPos_);
        notify(TableChange::Kind::RowRemoved, row);
        notify(TableChange::Kind::State);
        fire(AfterScroll);
    } else {
        notify(TableChange::Kind::RowChanged, row);
        notify(TableChange::Kind::State);
    }
}

void Table::remove() {
    checkActive();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (view_.empty())
        raise(QString::fromLatin1(errors::emptyDataset));
    fire(BeforeDelete);
    if (cur_ < 0 || view_.empty())
        raise(QString::fromLatin1(errors::emptyDataset));
    const int index = cur_;
    try {
        store_->remove(view_[size_t(index)]);
    } catch (const DatabaseError& e) {
        raise(e.message());
    }
    notify(TableChange::Kind::RowAboutToBeRemoved, index);
    view_.erase(view_.begin() + index);
    placesValid_ = false;
    state_ = State::Browse;
    buffer_.clear();
    modified_ = false;
    settle(index);
    notify(TableChange::Kind::RowRemoved, index);
    notify(TableChange::Kind::State);
    fire(AfterScroll);
}

int Table::removeWhere(const QString& field, const QString& value) {
    checkBrowseMode();
    const Field f = fieldByName(field);
    int n = 0;
    try {
        n = store_->removeWhere(f.index(), value);
    } catch (const DatabaseError& e) {
        raise(e.message());
    }
    afterBatch();
    return n;
}

int Table::updateWhere(const QString& field, const QString& value, const QString& setField,
                       const Value& newValue) {
    checkBrowseMode();
    const Field f = fieldByName(field);
    const Field target = fieldByName(setField);
    const Value v = coerce(target.index(), newValue);
    if (v.isNull() && target.def().required) {
        notify(TableChange::Kind::FocusField, currentRow(), target.index());
        throw DatabaseError(QString::fromLatin1(errors::fieldRequired).arg(target.name()),
                            target.name());
    }
    int n = 0;
    try {
        n = store_->updateWhere(f.index(), value, target.index(), v);
    } catch (const DatabaseError& e) {
        raise(e.message());
    }
    afterBatch();
    return n;
}

void Table::afterBatch() {
    reload();
    showFirst();
}

// After the view was read anew: its first row is current.
void Table::showFirst() {
    settle(0);
    bof_ = true;
    notify(TableChange::Kind::Reset);
    fire(AfterScroll);
}

void Table::refresh() {
    checkBrowseMode();
    const std::optional<RowId> keep = cur_ >= 0 ? std::optional(view_[size_t(cur_)]) : std::nullopt;
    const int oldIndex = cur_;
    reload();
    int index = oldIndex;
    if (keep && indexOf(*keep) >= 0)
        index = indexOf(*keep);
    settle(index);
    notify(TableChange::Kind::Reset);
}

void Table::setFilter(const QString& field, const QString& value) {
    if (isOpen() && filtered_) {
        checkBrowseMode();
        const QString oldField = filterField_, oldValue = filterValue_;
        filterField_ = field;
        filterValue_ = value;
        try {
            reload();
        } catch (...) {
            filterField_ = oldField;
            filterValue_ = oldValue;
            throw;
        }
        showFirst();
        return;
    }
    filterField_ = field;
    filterValue_ = value;
}

void Table::setFiltered(bool on) {
    if (!isOpen()) {
        filtered_ = on;
        return;
    }
    checkBrowseMode();
    const bool old = filtered_;
    filtered_ = on;
    try {
        reload();
    } catch (...) {
        filtered_ = old;
        throw;
    }
    showFirst();
}

int Table::rowCount() const {
    return int(view_.size()) + (state_ == State::Insert ? 1 : 0);
}

int Table::currentRow() const {
    if (state_ == State::Insert)
        return insertPos_;
    return cur_;
}

Value Table::rowValue(int row, int field) {
    if (!isOpen() || row < 0 || row >= rowCount())
        return {};
    if (state_ == State::Insert) {
        if (row == insertPos_)
            return buffer_.at(size_t(field));
        if (row > insertPos_)
            --row;
    } else if (state_ == State::Edit && row == cur_) {
        return buffer_.at(size_t(field));
    }
    return store_->read(view_[size_t(row)]).at(size_t(field));
}

Value Table::postedValue(const QString& field) const {
    for (size_t i = 0; i < postedFields_.size(); ++i)
        if (postedFields_[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return posted_.at(i);
    raise(QString::fromLatin1(errors::fieldNotFound).arg(field));
}

void Table::addObserver(TableObserver* observer) {
    observers_.push_back(observer);
}

void Table::removeObserver(TableObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Table::notify(TableChange::Kind kind, int row, int field) {
    const auto copy = observers_;
    for (TableObserver* o : copy)
        o->tableChanged(*this, TableChange{kind, row, field});
}

void Table::fire(const Event& event) {
    if (event)
        event(*this);
}
