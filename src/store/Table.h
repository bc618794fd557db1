#pragma once

#include "errors/DatabaseError.h"
#include "store/ControlsDisabled.h"
#include "store/Cursor.h"
#include "store/EntryRule.h"
#include "store/Field.h"
#include "store/OutsideChangesHeld.h"
#include "store/RowConflict.h"
#include "store/RowStore.h"
#include "store/Schema.h"
#include "store/TableChange.h"
#include "store/TableEngine.h"
#include "store/TableEvent.h"
#include "store/Value.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A table component: a view of one stored table (the rows its filter lets
// through, in the table's order), a current row, and the browse / edit /
// insert states. Every change posted is stored before the call returns.
class Table {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Event = TableEvent;

    explicit Table(const QString& componentName);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const QString& name() const { return name_; }

    // The engine that keeps the table (table files, a server): given before
    // anything asks where the table is. A table without one refuses to be
    // found, made or opened (a DatabaseError naming the table).
    void setEngine(TableEngine& engine) { engine_ = &engine; }
    TableEngine& engine() const;

    // Definitions, used when the table is created.
    void setTablePath(const QString& path) { path_ = path; } // without file extension
    const QString& tablePath() const { return path_; }
    QString fileName() const; // where the engine keeps the table
    std::vector<FieldDef>& fieldDefs() { return fieldDefs_; }
    std::vector<IndexDef>& indexDefs() { return indexDefs_; }
    // Whether opening asks the file for every defined field: a file that lacks
    // one is refused ("Field '...' not found") before anything is written to
    // it. Otherwise the file's own fields are taken, whatever the definitions.
    void setDefinedFieldsRequired(bool required) { definedFieldsRequired_ = required; }

    // Whether anything stands at the table's path (a file, or any other entry).
    bool exists() const;
    // Whether the file at the table's path holds no data at all (no bytes, or a
    // database with no schema and no journal beside it): a table whose making
    // never finished, which create() makes anew in its place.
    bool neverFinished() const;
    // Whether openOrCreate() makes the file: nothing stands there, or its
    // making never finished.
    bool toBeMade() const;
    // Opens the table. A file that is not a plain file (a folder, a link, a
    // pipe, a device) is refused and never touched.
    void open();
    // Makes the table's file from the definitions: built aside under another
    // name, then renamed into place, so that it appears complete or not at all.
    void create();
    // Opens the table, its file made first when nothing stands at its path or
    // its making never finished. Anything else that stands there is opened
    // or refused as open() does, and never replaced.
    void openOrCreate();
    // Stores this table's changes through the connection of `host`, when that
    // is open at this table's opening: a change of both that runs inside the
    // host's post or delete (its AfterPost or BeforeDelete) is then one
    // transaction over both files, stored whole or not at all.
    void shareTransactionsOf(Table* host) { host_ = host; }
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    bool modified() const { return modified_; }

    // Fields of the open table, as stored in its file.
    int fieldCount() const { return int(fields_.size()); }
    const FieldDef& fieldDef(int index) const { return fields_.at(size_t(index)); }
    int fieldIndex(const QString& name) const; // -1 when absent
    Field fieldByName(const QString& name);
    Value value(int field) const;
    // The current row's value as stored, whatever is pending.
    Value storedValue(int field) const;
    // Whether the row being edited is stored now as it was read: false when
    // another writer changed or deleted it since (its post will be refused)
    // or it cannot be read now. A new row is stored as read.
    bool storedAsRead() const;
    void setValue(int field, const Value& value);
    // A value the user or an import enters: the field's entry rule first
    // (entryRules()), then as setValue. The program's own values, and rows
    // already stored, are set and read as they are.
    void enterValue(int field, const Value& value);
    EntryRules& entryRules() { return entryRules_; }

    // Moving.
    void first();
    void next();
    void prior();
    void moveBy(int distance);
    void moveToRow(int row); // a row of the displayed rows
    bool eof() const { return rows_.eof(); }
    bool bof() const { return rows_.bof(); }
    bool locate(const QString& field, const Value& value, bool caseInsensitive);
    // The first displayed row whose field starts with prefix, letter case
    // ignored, or -1; nothing moves.
    int findPrefix(const QString& field, const QString& prefix);
    // The first displayed row whose field equals value (whole value), or -1;
    // nothing moves and nothing pending is stored.
    int findRow(const QString& field, const Value& value, bool caseInsensitive);

    // Changing.
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void remove();
    void refresh();
    // Tells the table's store that another program changed the stored rows,
    // as an engine that learns of it does (RowStore::changedOutside): the
    // view is then read anew (TableOutside.cpp) unless it must wait.
    void changedOutside();
    // Who hears of an error that reading those changes met (an event's
    // handler that failed): it is not thrown, since the read runs from the
    // event loop. Without one it goes to the log.
    void setOutsideErrorReporter(std::function<void(const QString& message)> report) {
        outsideError_ = std::move(report);
    }
    // Stores a pending row if any field of it was set, else drops it.
    void checkBrowseMode();

    // Changes of many rows at once: every row whose field equals value, letter
    // case ignored, whole value, filtered out or not. A pending row is stored or
    // dropped first; each call is one transaction (all rows or none); the view
    // is then read anew from its first row, as after a filter change. The
    // per-row events do not run. Both return how many rows were changed.
    int removeWhere(const QString& field, const QString& value);
    int updateWhere(const QString& field, const QString& value, const QString& setField,
                    const Value& newValue);

    // Names that differ only in letter case (TableNames.cpp). A field named
    // by an index definition that is both unique and case-insensitive (not
    // the primary one) takes no value that another row holds in another
    // letter case: a post or a stored batch that would give it one is refused
    // (kind CaseTwin). The file keeps no such rule, so that a table already
    // holding two such rows opens and shows them. caseTwin: the value of a
    // stored row (filtered out or not) whose field equals `value` with letter
    // case ignored and is not exactly `except`, or nothing.
    std::optional<QString> caseTwin(const QString& field, const QString& value,
                                    const Value& except = {});
    // Whether a stored row (filtered out or not) holds exactly `value` in `field`.
    bool holds(const QString& field, const Value& value);
    // Inside a post's or a delete's transaction (a BeforePost handler's
    // check): whether a stored row's field equals value (whole value; letter
    // case ignored when asked).
    // On a server the rows found stay so until the transaction ends, and
    // another workstation's delete or rename of them under way is waited
    // for; a table's delete holds its row so before its BeforeDelete runs.
    bool holdMatching(const QString& field, const Value& value, bool caseInsensitive);
    // As removeWhere and updateWhere, for the rows whose field is exactly value.
    int removeExactly(const QString& field, const Value& value);
    int updateExactly(const QString& field, const Value& value, const QString& setField,
                      const Value& newValue);

    // Rows added and rows changed in one transaction: all of them or none.
    // A change names a displayed row and the values it held when read; a row
    // that no longer holds them stops the batch (a conflict). Values are
    // checked as a post checks them. A pending row is stored or dropped first;
    // the view is then read anew, the current row kept where it still is. The
    // per-row events do not run. `progress` is told how many rows are done;
    // when it returns false nothing is stored and the result is false.
    struct RowUpdate {
        int row;
        Row read;
        Row values;
    };
    bool storeRows(const std::vector<Row>& inserts, const std::vector<RowUpdate>& updates,
                   const std::function<bool(int done)>& progress = {});

    // Stored rows read at once, in the table's order: nothing moves, nothing
    // pending is stored, the filter does not apply. Every row whose field
    // equals one of the values (whole value; letter case ignored when asked),
    // and one field of every row.
    std::vector<Row> readMatching(const QString& field, const QStringList& values,
                                  bool caseInsensitive);
    std::vector<Value> readColumn(const QString& field);

    // The filter: one field equal to a value, letter case ignored, whole value.
    void setFilter(const QString& field, const QString& value);
    void setFiltered(bool on);
    // The filter's value changed because another program changed what it
    // stands for (the dish a view shows renamed there): the view is read
    // anew as after that program's changes (TableOutside.cpp), a pending row
    // kept pending where it stood; nothing is stored and no event runs
    // unless another row is current.
    void followFilter(const QString& value);
    bool filtered() const { return filtered_; }
    const QString& filterValue() const { return filterValue_; }

    // A view that could not be read (a change of its filter, or a reading
    // anew, that failed: the file locked by another program, the server out
    // of reach) shows no rows at all, never those it showed before, and is
    // unread until it is read again: by itself (TableUnread.cpp: every
    // second on an engine that does not tell of its recovery, else when the
    // engine is reached again), at readAgain(), or first thing in an
    // operation that needs its rows (first, locate, insert, append, edit,
    // delete). The reason is what the failed read said.
    bool isUnread() const { return unread_; }
    QString unreadReason() const { return unreadError_ ? unreadError_->message() : QString(); }
    // Reads an unread view anew, its first row current (AfterScroll runs);
    // throws, the view staying unread, when it still cannot be read.
    void readAgain();
    // The filter's value could not be read where it comes from (the current
    // row of another table): the open view, its pending row stored first,
    // shows no rows and is unread (AfterScroll runs). Each time the view is
    // read again, `recover` is asked for the value first; while it throws,
    // the view stays unread. setFilter gives a value as ever.
    void loseFilter(const DatabaseError& why, std::function<QString()> recover);

    // The displayed rows: the view, plus the row being inserted.
    int rowCount() const;
    int currentRow() const;
    // The current stored row's id (never reused), or none: whether the row
    // that is current now is the one that was, whatever it holds now.
    std::optional<RowId> currentRowId() const;
    Value rowValue(int row, int field);
    bool isEmpty() const { return rows_.empty(); }

    // The row stored by the last post, and whether it is still the current one.
    Value postedValue(const QString& field) const;
    bool postedRowIsCurrent() const { return postedCurrent_; }

    // While controls are disabled (calls nest), the controls bound to the
    // table are not told of moves and changes, except what a post needs of
    // them (typed text handed over, a field to focus); enabling tells them
    // once what they missed. The table's events run as ever.
    void disableControls() { ++controlsDisabled_; }
    void enableControls();
    bool controlsDisabled() const { return controlsDisabled_ > 0; }

    // Whether a transaction of a table's post, delete or batch of rows is
    // open now (on any table): no question, box or dialog may run then
    // (the tests check it at every box they answer).
    static bool transactionOpen();

    void addObserver(TableObserver* observer);
    void removeObserver(TableObserver* observer);

    // The events, each with any number of listeners (TableEvent.h).
    // Runs before a move the user or the program asks for (first, next,
    // prior, a row picked, locate, insert, append, a change of the filter),
    // after the table's own pending row was stored: an error leaving it
    // stops the move, and nothing moves. Moves that follow from a change
    // (a delete, a post, another program's change) do not run it.
    TableEvent BeforeScroll;
    TableEvent AfterScroll;
    TableEvent AfterInsert;
    // Runs at the start of a post, after the typed text was handed over and
    // before its transaction begins: nothing is written yet and nothing is
    // held, so a question a rule needs (a rename to carry along?) is asked
    // here, never inside the transaction. An error leaving it refuses the
    // post; the row stays pending.
    TableEvent BeforeStore;
    // Runs inside a post's transaction, before the row is stored: a read of
    // another table there sees what the post's commit will stand on, and an
    // error refuses the post (with kind Conflict the pending row is dropped
    // and the view read anew, as when the row guard refuses it).
    TableEvent BeforePost;
    TableEvent AfterPost;
    TableEvent BeforeDelete;

private:
    friend class ReadBatch; // begins a read transaction of the table's store
    [[noreturn]] void raise(const QString& message) const;
    [[noreturn]] void raise(const DatabaseError& error) const;
    // Refuses `row` when it gives a field that must differ from the others in
    // more than letter case a value another row has (`read`: the row as
    // stored, empty for a new one).
    void refuseCaseTwins(const Row& row, const Row& read) const;
    void release();
    // Reads go through the row store's cache, which a read may fill: the
    // const methods that read rows (value, storedValue, readRow) change
    // nothing the caller can see, but they do touch the file and the cache.
    Row readRow(RowId id) const;
    void reread();
    void keepingCurrent(const std::function<void()>& read);
    // The view read anew after a change was refused because the row changed
    // elsewhere: AfterScroll runs when another row is current now (or the
    // pending new row was dropped). Gives the error to raise: when `row`
    // no longer holds what was read (`read`; `typed`: what the change would
    // have stored), it says that the row was changed or deleted there and
    // carries the fields' values (RowConflict).
    DatabaseError afterConflict(const DatabaseError& error, RowId row, Row read, Row typed,
                                RowConflict::Change change);
    DatabaseError conflictError(const DatabaseError& error, RowId row, const Row& read,
                                const Row& typed, const Row& now, RowConflict::Change change) const;
    std::optional<Row> storedRow(RowId id) const;
    void checkActive() const;
    void startInsert(int position);
    std::optional<RowFilter> activeFilter() const;
    void reload();
    // The view shown empty and unread after a read failed (isUnread()).
    void markUnread(const DatabaseError& why);
    // An unread view read anew before an operation that needs its rows;
    // throws when it still cannot be read.
    void needRows();
    // The retry of an unread view, from the event loop (TableUnread.cpp).
    friend class UnreadViews;
    void retryRead();
    void forgetUnread();
    void afterBatch();
    // The view read after its filter changed, its first row current; when
    // the read fails the view is unread and the error raised.
    void readFiltered();
    // A filter's value that was not known, asked for again (loseFilter);
    // throws while it still cannot be read.
    void recoverFilter();
    // A change of many rows: `write` changes them and says how many; its
    // errors are raised as the table's, then the view is read anew.
    int changeRows(const std::function<int()>& write);
    // The rows a change of many rows takes: those whose field equals the
    // value with letter case ignored (removeWhere, updateWhere), or exactly.
    enum class RowMatch { Folded, Exact };
    int removeRows(const QString& field, const Value& value, RowMatch match);
    // `newValue` is taken as the field takes it and refused when empty where
    // the field needs a value.
    int updateRows(const QString& field, const Value& value, RowMatch match,
                   const QString& setField, const Value& newValue);
    // Refuses an empty value of a field that needs one (kind Required); with
    // `focus` the views are first sent to that field of the current row.
    void refuseEmpty(int field, const Value& value, bool focus);
    void showFirst();
    int positionFor(RowId id, const Row& row) const;
    // A row's place among the displayed rows, counting the row being inserted.
    int displayed(int index) const;
    void notify(TableChange::Kind kind, int row = -1, int field = -1, int count = 1);
    void fire(const Event& event);
    // Changes by other programs (TableOutside.cpp): read at once, or once
    // nothing holds them (OutsideChangesHeld).
    friend class OutsideChangesHeld;
    void outsideChanged();
    void readOutside();
    void readOutsideReporting();
    // An error no caller hears of (met reading those changes, or by a move's
    // handlers after a conflict): told to the outside error reporter, else
    // to the log.
    void reportOutside(const std::exception& e) const;
    void keepEditedRow(std::vector<RowId>& ids, RowId edited) const;
    void stepRows(const std::vector<RowId>& ids);
    // A run of rows of the view (indexes among the stored rows shown) taken
    // out or put in, the controls told of it among the displayed rows.
    void takeRun(int index, int count);
    void putRun(int index, const RowId* ids, int count);
    Value coerce(int field, const Value& value) const;
    RowStore& store() const { return file_->rows(); }
    // A transaction of the table's store, counted while it lives (transactionOpen).
    std::unique_ptr<StoreTransaction> beginTransaction();

    QString name_;
    QString path_;
    std::vector<FieldDef> fieldDefs_;
    std::vector<IndexDef> indexDefs_;
    EntryRules entryRules_;
    bool definedFieldsRequired_ = false;

    Table* host_ = nullptr;
    TableEngine* engine_ = nullptr;
    std::unique_ptr<OpenedTable> file_;
    std::vector<FieldDef> fields_;
    Cursor rows_; // the view: the stored rows the filter lets through, and the current one

    State state_ = State::Inactive;
    Row buffer_;
    Row original_; // the row as read when its edit began
    bool modified_ = false;
    int insertPos_ = 0;

    QString filterField_;
    QString filterValue_;
    bool filtered_ = false;
    bool unread_ = false;
    std::function<QString()> recoverFilter_;   // the filter's value, while it is not known
    std::optional<DatabaseError> unreadError_; // what the failed read said

    Row posted_;
    std::vector<FieldDef> postedFields_;
    bool postedCurrent_ = false;

    std::vector<TableObserver*> observers_;
    int controlsDisabled_ = 0;
    std::optional<TableChange::Kind> missed_; // Current, or Reset when more was missed
    std::function<void(const QString&)> outsideError_;
};
