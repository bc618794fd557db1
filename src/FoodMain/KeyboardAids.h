#pragma once

#include <QPointer>
#include <QWidget>

class DBGrid;
class QLineEdit;
class QTabWidget;
class Table;

// A frame in the highlight colour drawn around a control while it has the
// keyboard, whatever the style draws itself; the control's "focusMarked"
// property says whether it is shown.
class FocusMark : public QWidget {
public:
    // Marks `target`, a control with a parent widget; the mark is its sibling.
    explicit FocusMark(QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> target_;
};

// A field that finds a row by the start of its name (letter case ignored)
// and makes it the current row of the grid's table, in the grid's order;
// Enter or Escape hands the keyboard back to the grid. Nothing is edited.
class SearchField : public QObject {
public:
    SearchField(QLineEdit* field, DBGrid* grid, Table& table, const QString& nameField);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(const QString& text);

    QLineEdit* field_;
    QPointer<DBGrid> grid_;
    Table& table_;
    QString nameField_;
};
