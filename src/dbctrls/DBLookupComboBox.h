#pragma once

#include "DataSource.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>

// The names of the list table's rows, read as the list asks for them.
class LookupListModel : public QAbstractListModel {
    Q_OBJECT
public:
    LookupListModel(DataSource* list, const QString& field, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QString name(int row) const;

signals:
    // A read failed while the list drew: sent once (until the list is read
    // anew), later, from the event loop; the item showed empty.
    void readFailed(const QString& message);

private:
    void onReset();
    QPointer<DataSource> list_;
    QString field_;
    int rows_ = 0;
    mutable bool readFailing_ = false;
};

// Picks the value of a field (dataField of the data source) from the rows of
// another table (listField of the list source, matched on keyField). Showing
// a value moves the list table to it; picking writes it without posting.
// Typing the start of a name (letter case ignored) picks the first match;
// the typed text is forgotten after two seconds without a key.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void setSources(DataSource* data, DataSource* list);
    void pick(int row);
    const QString& typedText() const { return typed_; }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void refreshShown();
    QString dataField() const;
    QString keyField() const;

    QPointer<DataSource> data_;
    QPointer<DataSource> list_;
    LookupListModel* model_ = nullptr;
    bool refreshing_ = false;
    QString typed_;
    QElapsedTimer lastKey_;
};
