#pragma once

#include <QLabel>
#include <QPointer>

class QAbstractScrollArea;
class DataSource;

// Over a grid whose table's view could not be read (Table::isUnread): the
// rows area greyed, with a note saying why and that the rows come back by
// themselves. It covers the rows, so nothing there can be clicked; it goes
// as soon as the view is read.
class UnreadNote : public QLabel {
    Q_OBJECT
public:
    explicit UnreadNote(QAbstractScrollArea* grid);

    void setDataSource(DataSource* source);
    // Shown or hidden as the table's view stands now.
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* grid_;
    QPointer<DataSource> source_;
};
