#pragma once

#include "store/RollbackListeners.h"
#include "store/RowId.h"
#include "store/Schema.h"
#include "store/Value.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using Row = std::vector<Value>;

// One field equal to a value, letter case ignored, whole value.
struct RowFilter {
    int field = -1;
    QString value;
};

// A transaction of a row store: rolled back unless committed. Begun inside
// another transaction of the same store (or of a store sharing its
// transactions), it is part of that one, which decides for both.
class StoreTransaction {
public:
    virtual ~StoreTransaction() = default;
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

// Many reads under one lock of the stored table, ended when this goes.
class ReadScope {
public:
    virtual ~ReadScope() = default;
};

// The rows of one open table as an engine keeps them: reads rows by id,
// finds and orders them, and stores each change as one committed
// transaction. The engine's side of a table (SQLite files, or a server)
// implements it; nothing above the table layer sees which engine it is.
class RowStore {
public:
    explicit RowStore(TableSchema schema);
    virtual ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    const TableSchema& schema() const { return schema_; }

    // The ids of the rows the filter lets through, in the table's order.
    virtual std::vector<RowId> load(const std::optional<RowFilter>& filter) = 0;
    // The row's values, read once and kept in a small cache; a copy, which
    // no later read can change.
    virtual Row read(RowId id) = 0;
    virtual void forget() = 0;
    virtual void forget(RowId id) = 0;

    // First row in the table's order whose field equals value (whole value).
    virtual std::optional<RowId> find(int field, const Value& value, bool caseInsensitive,
                                      const std::optional<RowFilter>& filter) = 0;
    // First row in the table's order whose field starts with prefix, letter case ignored.
    virtual std::optional<RowId> findPrefix(int field, const QString& prefix,
                                            const std::optional<RowFilter>& filter) = 0;

    // Reads at once, in one read of the stored table, nothing cached:
    // every row whose field equals one of the values (whole value; letter
    // case ignored when asked), and one field of every row. Both in the
    // table's order.
    virtual std::vector<Row> readMatching(int field, const QStringList& values,
                                          bool caseInsensitive) = 0;
    virtual std::vector<Value> readColumn(int field) = 0;

    // Ids are never reused: a new row's id is above every id the table has ever held.
    virtual RowId insert(const Row& row) = 0;
    // Change or delete the row only while it still holds what was read
    // (`read`): else nothing is changed and the error's kind is Conflict.
    virtual void update(RowId id, const Row& read, const Row& row) = 0;
    virtual void remove(RowId id, const Row& read) = 0;
    // Every row whose field equals value, letter case ignored, in one transaction.
    virtual int removeWhere(int field, const QString& value) = 0;
    virtual int updateWhere(int field, const QString& value, int setField,
                            const Value& newValue) = 0;

    // Names compared with letter case ignored, and rows found by their exact
    // value. The field's value of the first row in the table's order whose
    // field equals `value` with letter case ignored and is not `except`
    // (exactly), or nothing.
    virtual std::optional<QString> caseTwin(int field, const QString& value,
                                            const Value& except) = 0;
    // Inside a transaction. holdMatching: whether a row's field equals value
    // (whole value; letter case ignored when asked); the rows found stay as they are until the
    // transaction ends (another program's change or delete of them waits),
    // and a change of them already under way elsewhere is waited for and
    // then seen. lockRow: the row is this transaction's to change or delete;
    // another program's holdMatching of it waits until the transaction ends.
    // A store whose transactions keep every other program out (the files)
    // only reads.
    virtual bool holdMatching(int field, const Value& value, bool caseInsensitive) = 0;
    virtual void lockRow(RowId id) = 0;
    // Every row whose field is exactly value, in one transaction.
    virtual int removeExactly(int field, const Value& value) = 0;
    virtual int updateExactly(int field, const Value& value, int setField,
                              const Value& newValue) = 0;

    // A transaction over this store and the stores that share its transactions.
    virtual std::unique_ptr<StoreTransaction> transaction() = 0;
    // A read transaction; none (null) when one is running already.
    virtual std::unique_ptr<ReadScope> readScope() = 0;

    // Told when a transaction that spanned several tables was rolled back, so
    // that every table which changed rows inside it reads them anew: the
    // listeners of whatever the stores sharing the transaction share.
    using Listener = RollbackListeners::Listener;
    void addRollbackListener(const void* owner, Listener listener) {
        rollbackListeners().add(owner, std::move(listener));
    }
    void removeRollbackListener(const void* owner) { rollbackListeners().remove(owner); }
    void rolledBack(const void* except) { rollbackListeners().rolledBack(except); }

    // Told, from the event loop, when another program (another workstation
    // on a server) changed the stored rows, so that the view is read anew.
    // A store whose rows nobody else changes never tells it.
    using OutsideListener = std::function<void()>;
    void setOutsideListener(OutsideListener listener) { outside_ = std::move(listener); }
    void changedOutside() {
        if (outside_)
            outside_();
    }

    // The table's order: by the sort key and then the text of the field that
    // orders the table alphabetically, else by the primary key (text compared
    // byte by byte in UTF-8), else by insertion; then by id.
    bool before(RowId a, const Row& ra, RowId b, const Row& rb) const;
    bool matches(const Row& row, const std::optional<RowFilter>& filter) const;

protected:
    virtual RollbackListeners& rollbackListeners() = 0;

    TableSchema schema_;
    std::vector<int> keyIndexes_;

private:
    OutsideListener outside_;
};
