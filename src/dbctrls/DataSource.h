#pragma once

#include "store/Table.h"

#include <QObject>
#include <functional>

// Binds one table to its controls: turns the table's notices into signals.
class DataSource : public QObject, public TableObserver {
    Q_OBJECT
public:
    DataSource(Table& table, const QString& name, QObject* parent);
    ~DataSource() override;

    Table& table() const { return *table_; }

    void tableChanged(Table& table, const TableChange& change) override;
    // Has the controls bound here hand over the text typed into them, as the
    // table does before it stores or drops the pending row (a command that
    // changes the row, a pick, asks first). A control whose field cannot
    // take its text keeps it and takes the keyboard: the reason is thrown
    // (a DatabaseError), and whatever was to follow does not happen.
    void takeTypedText();
    // Asks the grid bound here to take the focus on the current row (after a
    // command started a row that the user fills next).
    void requestFocus() { emit focusRequested(); }
    // What the delete question adds about the current row (what else its
    // delete takes or leaves), or nothing; asked by the grid and the navigator.
    void setDeleteNote(std::function<QString()> note) { deleteNote_ = std::move(note); }
    QString deleteNote() const { return deleteNote_ ? deleteNote_() : QString(); }

signals:
    void reset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row, int field);
    void currentChanged();
    void stateChanged();
    // Hand over typed text: a control that cannot puts the reason into
    // `refusal` (connected directly; it never throws).
    void updateRecord(QString* refusal);
    void focusField(int field);
    void focusRequested();
    // The view read anew after another program changed the stored rows
    // (TableChange::Kind::Refreshing and after): runs of rows going and
    // coming, the current row keeping to its row, currentChanged when it
    // stands elsewhere, and last refreshed (values may differ anywhere).
    void refreshing();
    void refreshRowsAboutToBeRemoved(int row, int count);
    void refreshRowsRemoved(int row, int count);
    void refreshRowsAboutToBeInserted(int row, int count);
    void refreshRowsInserted(int row, int count);
    void refreshed();

private:
    Table* table_;
    std::function<QString()> deleteNote_;
};
