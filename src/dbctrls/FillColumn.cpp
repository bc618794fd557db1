#include "dbctrls/FillColumn.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

FillColumn::FillColumn(QTableView* grid, int column)
    : QObject(grid), grid_(grid), column_(column),
      own_(grid->horizontalHeader()->sectionSize(column)), viewport_(grid->viewport()) {
    // The rows' area changes its width with the grid's, and when the
    // vertical scroll bar comes or goes.
    viewport_->installEventFilter(this);
    QHeaderView* header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &FillColumn::resized);
    connect(header, &QHeaderView::sectionCountChanged, this, &FillColumn::fit);
    fit();
}

bool FillColumn::eventFilter(QObject* watched, QEvent* event) {
    // The viewport is compared, never asked of the grid: its events come
    // also while the grid is being destroyed.
    if (event->type() == QEvent::Resize && watched == viewport_)
        fit();
    return QObject::eventFilter(watched, event);
}

void FillColumn::resized(int column, int, int newWidth) {
    if (fitting_)
        return;
    if (column == column_)
        own_ = newWidth; // the cook dragged it
    fit();
}

void FillColumn::fit() {
    QHeaderView* header = grid_->horizontalHeader();
    if (column_ >= header->count() || header->isSectionHidden(column_))
        return;
    const int current = header->sectionSize(column_);
    const int others = header->length() - current;
    const int width = std::max(own_, grid_->viewport()->width() - others);
    if (width == current)
        return;
    fitting_ = true;
    header->resizeSection(column_, width);
    fitting_ = false;
}
