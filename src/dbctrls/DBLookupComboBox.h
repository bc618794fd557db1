#pragma once

#include "dbctrls/DataSource.h"
#include "dbctrls/ReadFailure.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <optional>

// The names of the list table's rows, read as the list asks for them.
class LookupListModel : public QAbstractListModel {
    Q_OBJECT
public:
    LookupListModel(DataSource* list, const QString& field, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QString name(int row) const;
    // The list table, while it is there to read.
    const Table* table() const { return list_ ? &list_->table() : nullptr; }

signals:
    // A read failed while the list drew: sent once (until the list is read
    // anew), later, from the event loop; the item showed empty.
    void readFailed(const QString& message);

private:
    void onReset();
    void endRun(bool inserted);
    void resolveField();
    QPointer<DataSource> list_;
    QString field_;
    int fieldIndex_ = -1; // -2: the open table lacks the field
    int rows_ = 0;
    bool running_ = false; // inside a run of rows going or coming
    mutable ReadFailure readFailure_;
};

// Picks the value of a field (dataField of the data source) from the rows of
// another table (listField of the list source, matched on keyField). When the
// data row's value changes, the list table moves to the row that has it;
// rows coming and going in the list table only move the shown item, never
// the list table. Picking writes the value without posting, after the text
// typed into the data row's cells is handed over (a cell that cannot give it
// stops the pick, with the reason in the error box). Typing the start
// of a name (letter case ignored) picks the first match; the typed text is
// forgotten after two seconds without a key, and starts afresh when the data
// row changes or the box gains the focus, so that what is typed picks for the
// row that was current when the typing began.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void setSources(DataSource* data, DataSource* list);
    void pick(int row);
    const QString& typedText() const { return typed_; }

    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The data row's value, when it differs from the one shown: show it and
    // move the list table to it. A look-up that fails shows nothing.
    void followData();
    // The shown value's place in the list, which rows of the list table may
    // have moved; the list table stays where it is.
    void placeShown();
    Value dataValue() const;
    void moveListTo(int row);
    QString dataField() const;
    QString keyField() const;
    void forgetTyped();

    QPointer<DataSource> data_;
    QPointer<DataSource> list_;
    LookupListModel* model_ = nullptr;
    bool refreshing_ = false;
    bool picking_ = false;       // a row the pick itself starts is the typing's own
    std::optional<Value> shown_; // the value last shown; none before the first
    QString typed_;
    QElapsedTimer lastKey_;
};
