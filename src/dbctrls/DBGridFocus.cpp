// Where the grid sends the keyboard: back to a cell that refused its text
// (its page in front), to a field the table asks for, to the current row;
// and what leaving the grid does to a new row.
#include "dbctrls/DBGrid.h"

#include "boxes/ErrorBox.h"
#include "dbctrls/DBGridDelegate.h"

#include <QApplication>
#include <QTabWidget>
#include <algorithm>

void DBGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (isEditing() && editor_ && editor_->isVisible() && holdsRefusedText())
        editor_->setFocus(Qt::OtherFocusReason);
}

void DBGrid::returnToCell() {
    bringToFront();
    if (editor_)
        editor_->setFocus(Qt::OtherFocusReason);
    showNote();
}

void DBGrid::bringToFront() {
    for (QWidget* page = this; page && page->parentWidget(); page = page->parentWidget()) {
        auto* pages = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
        if (pages && pages->indexOf(page) >= 0)
            pages->setCurrentWidget(page);
    }
}

void DBGrid::onFocusField(int field) {
    const int col = model_ ? model_->columnOfField(field) : -1;
    if (col < 0)
        return;
    const int row = std::clamp(table()->currentRow(), 0, std::max(0, model_->rowCount() - 1));
    setCurrentQuietly(model_->index(row, col));
    setFocus(Qt::OtherFocusReason);
}

// The focus on the current row, in the cell where typing starts: the current
// column when it takes typing, else the first column that does.
void DBGrid::takeFocusOnCurrentRow() {
    if (!model_ || model_->rowCount() == 0)
        return;
    const int row = std::clamp(table()->currentRow(), 0, model_->rowCount() - 1);
    int col = std::max(0, currentIndex().column());
    if (!(model_->flags(model_->index(row, col)) & Qt::ItemIsEditable)) {
        for (int c = 0; c < model_->columnCount(); ++c) {
            if (model_->flags(model_->index(row, c)) & Qt::ItemIsEditable) {
                col = c;
                break;
            }
        }
    }
    setCurrentQuietly(model_->index(row, col));
    setFocus(Qt::OtherFocusReason);
}

bool DBGrid::isMine(QWidget* w) const {
    return w && (w == this || isAncestorOf(w));
}

// Leaving the grid drops a new row in which nothing was set or typed.
void DBGrid::onFocusChanged(QWidget* old, QWidget* now) {
    Table* t = table();
    if (!t || !isMine(old) || !now || isMine(now) || now->window() != window())
        return;
    if (t->state() == Table::State::Insert && !t->modified() && !hasTypedText())
        guarded([t] { t->cancel(); });
}
