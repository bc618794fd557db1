#pragma once

#include "pg/PgConnection.h"
#include "store/EngineRowStore.h"

#include <QHash>
#include <memory>
#include <optional>

class PgSession;

// The server's side of one open table (PgSchema.h): its rows read and
// changed through the engine's one connection, which every table opened on
// that engine shares, so that one transaction spans them. Each change is one
// statement, its own committed transaction (or a savepoint of the one
// running); update and delete apply only while the row holds what was read.
class PgRowStore final : public EngineRowStore {
public:
    PgRowStore(std::shared_ptr<PgSession> session, const QString& table, TableSchema schema);
    ~PgRowStore() override;

    // Derives the exact keys of the rows another tool wrote (marked stale);
    // quietly leaves them when the role may not change them, or the server is away.
    void deriveStaleKeys();

    std::vector<RowId> load(const std::optional<RowFilter>& filter) override;
    Row read(RowId id) override;
    std::optional<RowId> find(int field, const Value& value, bool caseInsensitive,
                              const std::optional<RowFilter>& filter) override;
    std::optional<RowId> findPrefix(int field, const QString& prefix,
                                    const std::optional<RowFilter>& filter) override;
    std::vector<Row> readMatching(int field, const QStringList& values,
                                  bool caseInsensitive) override;
    std::vector<Value> readColumn(int field) override;
    RowId insert(const Row& row) override;
    void update(RowId id, const Row& read, const Row& row) override;
    void remove(RowId id, const Row& read) override;
    int removeWhere(int field, const QString& value) override;
    int updateWhere(int field, const QString& value, int setField, const Value& newValue) override;
    std::optional<QString> caseTwin(int field, const QString& value, const Value& except) override;
    bool holdMatching(int field, const Value& value, bool caseInsensitive) override;
    void lockRow(RowId id) override;
    int removeExactly(int field, const Value& value) override;
    int updateExactly(int field, const Value& value, int setField, const Value& newValue) override;
    std::unique_ptr<StoreTransaction> transaction() override;
    std::unique_ptr<ReadScope> readScope() override { return nullptr; }

protected:
    RollbackListeners& rollbackListeners() override;

private:
    // One condition on the rows: a field equal to a value letter case
    // ignored, starting with it letter case ignored, or exactly equal.
    struct Match {
        enum class Kind { Folded, Prefix, Exact };
        int field;
        Value value;
        Kind kind = Kind::Folded;
    };
    // The ids of the rows that meet every condition, in the table's order (at
    // most `limit` of them, 0: all). A condition on a field the table keeps no
    // folded key of is checked here, as the rows come. With `keepRows`, the
    // rows found are read in the same statement and kept (a look-up's row is
    // read next, and rarely with the rows after it in the view).
    std::vector<RowId> select(const std::vector<Match>& conditions, size_t limit = 0,
                              bool keepRows = false);
    static std::vector<Match> with(std::vector<Match> conditions,
                                   const std::optional<RowFilter>& filter);
    Value column(const PGresult* result, int row, int col, int field) const;
    Row rowFrom(const PGresult* result, int row, int firstColumn) const;
    QString guard(int firstParam) const;
    // Sets one field (and its keys) in the rows of `ids`, in one transaction.
    int setWhere(const QString& where, pg::Params params, int setField, const Value& newValue);
    QStringList setsOf(size_t field, const Value& value, pg::Params& params) const;
    std::vector<RowId> idsOf(int field, const QString& value);
    QString foldedWhere(int field, const QString& value, pg::Params& params) const;
    void fetch(RowId id);

    std::shared_ptr<PgSession> session_;
    // The ids of the last load, in order, and each one's place (made when first asked).
    std::vector<RowId> order_;
    QHash<RowId, qsizetype> position_;
};
