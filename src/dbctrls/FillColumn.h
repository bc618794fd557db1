#pragma once

#include <QObject>

class QTableView;

// One column of a grid takes the width the others leave, and never less than
// its own width: the one it had when this began, or the one the cook last
// dragged it to. The other columns keep theirs; the cook can drag any of them.
class FillColumn : public QObject {
public:
    FillColumn(QTableView* grid, int column);

    // The width the column keeps when the grid has no room to spare.
    int ownWidth() const { return own_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resized(int column, int oldWidth, int newWidth);
    void fit();

    QTableView* grid_;
    int column_;
    int own_;
    QObject* viewport_; // the grid's rows' area, as it was given
    bool fitting_ = false;
};
