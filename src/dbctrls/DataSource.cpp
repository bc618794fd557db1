#include "dbctrls/DataSource.h"

#include "boxes/ErrorBox.h"
#include "errors/DatabaseError.h"

#include <QCoreApplication>

DataSource::DataSource(Table& table, const QString& name, QObject* parent)
    : QObject(parent), table_(&table) {
    setObjectName(name);
    table_->addObserver(this);
    // What reading another program's changes met is told once the event
    // loop is back, not inside the engine's own call.
    table_->setOutsideErrorReporter([](const QString& message) {
        QMetaObject::invokeMethod(
            qApp, [message] { showErrorBox(message); }, Qt::QueuedConnection);
    });
}

DataSource::~DataSource() {
    table_->setOutsideErrorReporter({});
    table_->removeObserver(this);
}

void DataSource::takeTypedText() {
    QString refusal;
    emit updateRecord(&refusal);
    if (!refusal.isEmpty())
        throw DatabaseError(refusal);
}

void DataSource::tableChanged(Table&, const TableChange& change) {
    using K = TableChange::Kind;
    switch (change.kind) {
    case K::Reset:
        emit reset();
        emit currentChanged();
        break;
    case K::RowAboutToBeInserted:
        emit rowAboutToBeInserted(change.row);
        break;
    case K::RowAboutToBeRemoved:
        emit rowAboutToBeRemoved(change.row);
        break;
    case K::RowInserted:
        emit rowInserted(change.row);
        emit currentChanged();
        break;
    case K::RowRemoved:
        emit rowRemoved(change.row);
        emit currentChanged();
        break;
    case K::RowChanged:
        emit rowChanged(change.row, change.field);
        break;
    case K::Current:
        emit currentChanged();
        break;
    case K::State:
        emit stateChanged();
        break;
    case K::UpdateRecord:
        takeTypedText(); // a refusal stops the store before it begins
        break;
    case K::FocusField:
        emit focusField(change.field);
        break;
    case K::Refreshing:
        emit refreshing();
        break;
    case K::RowsAboutToBeRemoved:
        emit refreshRowsAboutToBeRemoved(change.row, change.count);
        break;
    case K::RowsRemoved:
        emit refreshRowsRemoved(change.row, change.count);
        break;
    case K::RowsAboutToBeInserted:
        emit refreshRowsAboutToBeInserted(change.row, change.count);
        break;
    case K::RowsInserted:
        emit refreshRowsInserted(change.row, change.count);
        break;
    case K::Refreshed:
        emit refreshed();
        break;
    }
}
