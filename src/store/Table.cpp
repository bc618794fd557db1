#include "store/Table.h"

#include "errors/DatabaseError.h"
#include "store/DerivedKeys.h"
#include "store/FieldValue.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

// The table's life: its file opened and closed, its fields and values, the
// filter, and what it tells its observers. Moving is in TableMoves.cpp,
// changing rows in TableEdits.cpp, a change refused because the row changed
// elsewhere in TableConflict.cpp, a view that could not be read in
// TableUnread.cpp.

Table::Table(const QString& componentName) : name_(componentName) {}

Table::~Table() {
    OutsideChangesHeld::stopWaiting(this);
    release();
}

TableEngine& Table::engine() const {
    if (!engine_)
        raise(QStringLiteral("Не задано, где хранится таблица"));
    return *engine_;
}

QString Table::fileName() const {
    return engine().location(path_);
}

bool Table::exists() const {
    return engine().exists(fileName());
}

bool Table::neverFinished() const {
    return engine().neverFinished(fileName());
}

bool Table::toBeMade() const {
    return !exists() || neverFinished();
}

void Table::raise(const QString& message) const {
    throw DatabaseError(message).withComponent(name_);
}

void Table::raise(const DatabaseError& error) const {
    throw error.withComponent(name_);
}

// A row of the view, read from the file (or the cache); a failed read names
// this table.
Row Table::readRow(RowId id) const {
    try {
        return store().read(id);
    } catch (const DatabaseError& e) {
        raise(e);
    }
}

void Table::checkActive() const {
    if (!isOpen())
        raise(QString::fromLatin1(errors::closedDataset));
}

void Table::open() {
    if (isOpen())
        return;
    TableEngine& engine = this->engine();
    try {
        OpenedTable* host = host_ && host_->engine_ == engine_ ? host_->file_.get() : nullptr;
        QStringList defined;
        if (definedFieldsRequired_)
            for (const FieldDef& def : fieldDefs_)
                defined << def.name;
        file_ = engine.open(fileName(), QFileInfo(path_).fileName(), defined,
                            derivedkeys::derivedKeys(fieldDefs_, indexDefs_), host);
        fields_ = store().schema().fields;
        store().addRollbackListener(this, [this] { reread(); });
        store().setOutsideListener([this] { outsideChanged(); });
        state_ = State::Browse;
        reload();
    } catch (const DatabaseError& e) {
        release();
        fields_.clear();
        rows_.clear();
        state_ = State::Inactive;
        raise(e);
    }
    rows_.toFirst();
    notify(TableChange::Kind::Reset);
    fire(AfterScroll);
}

void Table::openOrCreate() {
    if (isOpen())
        return;
    if (toBeMade())
        create();
    open();
}

void Table::create() {
    const QString target = fileName();
    const bool replace = exists();
    if (replace && !neverFinished())
        raise(QStringLiteral("Таблица уже существует: %1").arg(QDir::toNativeSeparators(target)));
    try {
        engine().create(target, QFileInfo(path_).fileName(), fieldDefs_, indexDefs_, replace);
    } catch (const DatabaseError& e) {
        raise(e);
    }
}

// Lets go of the file: the statements, the connection or its attachment, the
// rollback and outside listeners. Tells no one.
void Table::release() {
    if (file_) {
        store().removeRollbackListener(this);
        store().setOutsideListener({});
    }
    OutsideChangesHeld::stopWaiting(this);
    forgetUnread();
    recoverFilter_ = {};
    file_.reset();
}

void Table::close() {
    if (!isOpen())
        return;
    release();
    fields_.clear();
    rows_.clear();
    buffer_.clear();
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
    if (!rows_.hasCurrent() || !file_)
        return {};
    return readRow(rows_.currentId()).at(size_t(field));
}

Value Table::storedValue(int field) const {
    if (!rows_.hasCurrent() || !file_ || state_ == State::Insert)
        return {};
    return readRow(rows_.currentId()).at(size_t(field));
}

Value Table::coerce(int field, const Value& value) const {
    return fieldvalue::coerce(fields_.at(size_t(field)), value);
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

// The view read from the store; an error leaves the rows as they were. A
// filter's value that was not known is asked for first (loseFilter).
void Table::reload() {
    recoverFilter();
    store().forget();
    try {
        rows_.reset(store().load(activeFilter()));
    } catch (const DatabaseError& e) {
        raise(e);
    }
    forgetUnread();
}

// The rows are read anew from the file, the current one kept where it still
// is; a pending change is dropped. No events run: nothing moved by the user.
void Table::reread() {
    if (!isOpen())
        return;
    state_ = State::Browse;
    buffer_.clear();
    modified_ = false;
    try {
        keepingCurrent([this] { reload(); });
    } catch (const DatabaseError& e) {
        markUnread(e); // unreadable now: shown empty, and read again when it can be
    }
}

// The rows read anew by `read`: the current row stays current where it still
// is, else the place it had does.
void Table::keepingCurrent(const std::function<void()>& read) {
    const std::optional<RowId> keep =
        rows_.hasCurrent() ? std::optional(rows_.currentId()) : std::nullopt;
    const int oldIndex = rows_.current();
    read();
    const int index = keep ? rows_.indexOf(*keep) : -1;
    rows_.settle(index >= 0 ? index : oldIndex);
    notify(TableChange::Kind::Reset);
}

void Table::afterBatch() {
    try {
        reload();
    } catch (const DatabaseError& e) {
        // The rows changed and cannot be read: none of those read before
        // is shown.
        markUnread(e);
        fire(AfterScroll);
        throw;
    }
    showFirst();
}

// After the view was read anew: its first row is current.
void Table::showFirst() {
    rows_.toFirst();
    notify(TableChange::Kind::Reset);
    fire(AfterScroll);
}

void Table::refresh() {
    checkBrowseMode();
    keepingCurrent([this] { reload(); });
}

// A filter that cannot be read is kept all the same: the view then shows no
// rows (it is unread) rather than those of the filter before.
void Table::setFilter(const QString& field, const QString& value) {
    if (isOpen() && filtered_) {
        checkBrowseMode();
        fire(BeforeScroll);
        filterField_ = field;
        filterValue_ = value;
        recoverFilter_ = {};
        readFiltered();
        return;
    }
    filterField_ = field;
    filterValue_ = value;
    recoverFilter_ = {};
}

void Table::setFiltered(bool on) {
    if (!isOpen()) {
        filtered_ = on;
        return;
    }
    checkBrowseMode();
    fire(BeforeScroll);
    filtered_ = on;
    readFiltered();
}

void Table::readFiltered() {
    try {
        reload();
    } catch (const DatabaseError& e) {
        markUnread(e);
        fire(AfterScroll); // no row is current now
        throw;
    }
    showFirst();
}

Value Table::postedValue(const QString& field) const {
    for (size_t i = 0; i < postedFields_.size(); ++i)
        if (postedFields_[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return posted_.at(i);
    raise(QString::fromLatin1(errors::fieldNotFound).arg(field));
}

namespace {

int openTransactions = 0;

// A store's transaction, counted while it lives.
class CountedTransaction final : public StoreTransaction {
public:
    explicit CountedTransaction(std::unique_ptr<StoreTransaction> inner)
        : inner_(std::move(inner)) {
        ++openTransactions;
    }
    ~CountedTransaction() override {
        inner_.reset(); // rolled back unless committed, while still counted
        --openTransactions;
    }
    CountedTransaction(const CountedTransaction&) = delete;
    CountedTransaction& operator=(const CountedTransaction&) = delete;
    void commit() override { inner_->commit(); }
    void rollback() override { inner_->rollback(); }

private:
    std::unique_ptr<StoreTransaction> inner_;
};

} // namespace

std::unique_ptr<StoreTransaction> Table::beginTransaction() {
    return std::make_unique<CountedTransaction>(store().transaction());
}

bool Table::transactionOpen() {
    return openTransactions > 0;
}

void Table::addObserver(TableObserver* observer) {
    observers_.push_back(observer);
}

void Table::removeObserver(TableObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

ControlsDisabled::ControlsDisabled(Table& table) : table_(table) {
    table_.disableControls();
}

ControlsDisabled::~ControlsDisabled() {
    table_.enableControls();
}

void Table::enableControls() {
    if (controlsDisabled_ == 0 || --controlsDisabled_ > 0 || !missed_)
        return;
    const TableChange::Kind kind = *missed_;
    missed_.reset();
    notify(kind, kind == TableChange::Kind::Current ? currentRow() : -1);
}

void Table::notify(TableChange::Kind kind, int row, int field, int count) {
    using K = TableChange::Kind;
    if (controlsDisabled_ > 0 && kind != K::UpdateRecord && kind != K::FocusField) {
        missed_ =
            kind == K::Current && (!missed_ || *missed_ == K::Current) ? K::Current : K::Reset;
        return;
    }
    // The controls may run the event loop (an error box): what other
    // programs change meanwhile waits until this is over.
    const OutsideChangesHeld held;
    const auto copy = observers_;
    for (TableObserver* o : copy)
        o->tableChanged(*this, TableChange{kind, row, field, count});
}

void Table::fire(const Event& event) {
    const OutsideChangesHeld held; // as for the controls
    event.fire(*this);
}
