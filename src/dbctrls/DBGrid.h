#pragma once

#include "dbctrls/DBGridModel.h"
#include "dbctrls/DataSource.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

// The grid's headers. Rows all have the same height and their header a fixed
// width, and column titles are measured once, so a model reset (the view
// re-filtered) or a moved row mark measures nothing again.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(Qt::Orientation orientation, QWidget* parent);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent* event) override;

private:
    mutable QList<QSize> measured_;
};

class FieldEditor;
class QLabel;
class UnreadNote;

// A grid over a table's view. It follows the table's current row both ways;
// typing edits the current row, moving off it stores it, Insert and the down
// arrow past the end start a new row, Ctrl+Delete deletes after a question,
// Escape undoes the cell's text, then the row's change.
//
// Its columns come from the "columns" property (see GridColumn::parse), read
// once, when the grid is first bound. It shows the errors its model reports.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DBGridModel* gridModel() const { return model_; }
    // A read-only column after the table's, its text worked out per row (see
    // DBGridModel::addComputedColumn); Tab passes it by. Returns the column.
    int addComputedColumn(const QString& title, int width, std::function<QString(int row)> text);

    // Hands the open cell's typed text to the field, as the table asks
    // before it stores or drops the pending row. A text the field cannot
    // take stays in the cell, which takes the keyboard (its page coming to
    // the front) with its note beside it; `refusal` then says why, and the
    // table goes no further. Nothing is shown in a box here.
    void handOver(QString* refusal);
    // Text typed into the open cell and not yet handed to the field.
    bool hasTypedText() const;
    // Hands it over as Enter does, the reason told in a box each time the
    // field refuses it; false then, and the cell stays open with its text
    // and the keyboard on it.
    bool takeTypedText();
    bool isEditing() const { return state() == EditingState; }
    // What the row header shows for a row: "▶", "I", "*" or nothing.
    QString indicator(int row) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // A cell whose text the field refused stays open with that text, and the
    // keyboard goes back to it, so that the cook can put it right.
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void showEvent(QShowEvent* event) override;
    // A cell whose text was refused keeps the keyboard: the focus given to
    // the grid (back from a box that said why, a click) goes on to it.
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    Table* table() const;
    void syncToTable();
    void updateRowHeader(int row);
    void scheduleScroll();
    void scrollToCurrent();
    void closeOpenEditor();
    void beginRowEdit();
    void onFocusField(int field);
    void takeFocusOnCurrentRow();
    void onFocusChanged(QWidget* old, QWidget* now);
    bool isMine(QWidget* w) const;
    bool refuseReadOnly(const QModelIndex& index);
    // The current cell set without moving the table; the selection brought
    // back to a cell after a click selected another.
    void setCurrentQuietly(const QModelIndex& index);
    void selectAfterClick(const QModelIndex& index);
    // The open cell's text holds a character its field cannot hold, or is
    // longer than the field: a note beside the cell says so while it does
    // (a beep when it first says something new). It goes once the text is
    // mended or the cell closes.
    void showNote();
    void hideNote();
    QLabel* refusalNote_ = nullptr;    // beside the cell, over the grid
    UnreadNote* unreadNote_ = nullptr; // over the rows while the view is unread
    QString shownNote_;
    // When the open cell refuses its text: the grid does not move, and the
    // keyboard goes back to the cell. False when there is none.
    bool keepRefusedCell();
    bool holdsRefusedText() const;
    void returnToCell();
    // The page that holds the grid, in front (when it is on a page).
    void bringToFront();

    QPointer<DataSource> source_;
    std::vector<GridColumn> columns_;
    bool columnsParsed_ = false;
    DBGridModel* model_ = nullptr;
    QPointer<FieldEditor> editor_;
    bool syncing_ = false;
    bool commitRefused_ = false;
    bool handingOver_ = false;        // the reason is given back, not shown in a box
    QString failure_;                 // why the field refused the text last handed over
    bool changingCurrent_ = false;    // inside the view's own handling of a move
    bool stayOnRow_ = false;          // ... whose cell refused its text: the move is undone
    QPointer<QWidget> refusedEditor_; // told once why its text was refused
    QString refusedText_;
    QString refusedWhy_;
    // While the view is read anew after another program changed the rows,
    // the grid keeps the row at its top there and does not scroll.
    void keepTopRow();
    void restoreTopRow();
    bool refreshing_ = false;
    QPersistentModelIndex topRow_;
    int topOffset_ = 0; // where the top row's edge stood (scrolled by pixels)
    bool scrollPending_ = false;
    bool syncPending_ = false;
    int modelChanging_ = 0;
};
