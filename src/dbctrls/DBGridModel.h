#pragma once

#include "dbctrls/DataSource.h"
#include "dbctrls/ReadFailure.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <map>

struct GridColumn {
    QString field;
    QString title;
    int width = 0; // 0: the default width
    bool readOnly = false;

    // "Field|Title|width|flag" items: width 0 or empty for the default, flag
    // "ro" for a read-only column ("rw" or nothing otherwise); a malformed
    // item is an error naming it.
    static std::vector<GridColumn> parse(const QStringList& items);
};

// The rows of a table's view, read only when the view asks for them. An open
// table with an empty view shows one blank row, where typing starts a new row.
// The model shows nothing itself: a value the table refuses is reported with
// editFailed, and the view's owner shows it.
class DBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // What an editor needs to know of a cell's field.
    enum Role {
        FieldTypeRole = Qt::UserRole + 1, // int(FieldType)
        FieldSizeRole,                    // characters, for text; 0 otherwise
        DecimalRole,                      // the user's decimal separator (QChar)
    };

    DBGridModel(DataSource* source, std::vector<GridColumn> columns, QObject* parent);

    DataSource* dataSource() const { return source_; }
    const GridColumn& column(int c) const { return columns_.at(size_t(c)); }
    int columnOfField(int field) const; // -1 when not shown
    int fieldOfColumn(int c) const;     // -1 when the table lacks the field
    // The columns whose field the open table lacks (a misspelled name).
    QStringList missingFields() const;
    FieldType fieldType(int c) const;
    int fieldSize(int c) const;
    QChar decimal() const { return decimal_; }
    void setDecimal(QChar decimal);
    // A mark on whole rows, drawn on a light red with dark red text: its text
    // (the rows' tooltip) says why; empty for an unmarked row. After what it
    // depends on changed, remark() has the rows drawn anew.
    void setRowMark(std::function<QString(int row)> mark) { mark_ = std::move(mark); }
    void remark();
    // A read-only column after the others whose text is worked out for each
    // row (a value the table does not keep); its field is none, and it is
    // never edited. Returns the column. recompute() has it drawn anew.
    int addComputedColumn(const QString& title, int width, std::function<QString(int row)> text);
    bool isComputed(int c) const { return computed_.count(c) > 0; }
    void recompute(int c);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void editFailed(const QString& message);
    // The row mark moved from one row to another (either may be -1). The
    // grid repaints those two row headers itself: headerDataChanged would
    // have the view lay out and repaint all of itself at every move.
    void indicatorMoved(int from, int to);
    // A read failed while the view drew: sent once (until the view is read
    // anew), later, from the event loop; the cell showed empty.
    void readFailed(const QString& message);

private:
    int tableRows() const;
    void resolveFields();
    void onReset();
    void onAboutToInsert(int row);
    void onRowInserted();
    void onAboutToRemove(int row);
    void onRowRemoved();
    // The blank row of an empty view goes before the first rows come in and
    // comes back after the last ones went (InsertIntoBlank, RemoveAll).
    enum class Pending { None, Insert, Remove, InsertIntoBlank, RemoveAll };
    void finishRowChange(Pending kind);
    // The view read anew after another program changed the rows: runs of
    // rows going and coming, then every value drawn anew.
    void onRunAboutToBeRemoved(int row, int count);
    void onRunRemoved();
    void onRunAboutToBeInserted(int row, int count);
    void onRunInserted();
    void onRefreshed();
    void onRowChanged(int row);
    void onIndicator();
    QVariant markData(int row, int role) const;
    QVariant computedData(const QModelIndex& index, int role,
                          const std::function<QString(int)>& text) const;

    QPointer<DataSource> source_;
    std::vector<GridColumn> columns_;
    std::vector<int> fields_;
    int rows_ = 0;
    bool resolvedOpen_ = false; // whether the fields were resolved on the open table
    int indicatorRow_ = -1;
    Pending pending_ = Pending::None;
    QChar decimal_;
    mutable ReadFailure readFailure_;
    std::function<QString(int row)> mark_;
    std::map<int, std::function<QString(int row)>> computed_; // column -> its text
};
