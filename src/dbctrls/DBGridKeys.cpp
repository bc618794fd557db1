// The grid's keys: moving, starting and deleting rows, and Tab at either end.
#include "dbctrls/DBGrid.h"

#include "boxes/ErrorBox.h"
#include "dbctrls/DBGridDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <limits>

void DBGrid::keyPressEvent(QKeyEvent* event) {
    Table* t = table();
    if (!t || !t->isOpen()) {
        QTableView::keyPressEvent(event);
        return;
    }
    const auto mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool inserting = t->state() == Table::State::Insert;
    const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(0)) - 1);
    // A move or a new row stores or drops the pending row: not while the
    // open cell refuses its text, which keeps the keyboard.
    auto run = [&](auto&& f) {
        guarded(f);
        syncToTable();
        event->accept();
    };
    auto act = [&](auto&& f) {
        if (keepRefusedCell())
            return event->accept();
        run(f);
    };
    switch (event->key()) {
    case Qt::Key_Down:
        if (mods)
            break;
        return act([&] {
            if (inserting && !t->modified())
                return;
            if (t->rowCount() == 0) {
                t->append();
            } else if (t->currentRow() >= t->rowCount() - 1) {
                t->next();
                if (t->eof())
                    t->append();
            } else {
                t->moveBy(1);
            }
        });
    case Qt::Key_Up:
        if (mods)
            break;
        return act([&] {
            if (inserting && !t->modified())
                t->cancel();
            else
                t->moveBy(-1);
        });
    case Qt::Key_PageDown:
        return act([&] { t->moveBy(page); });
    case Qt::Key_PageUp:
        return act([&] { t->moveBy(-page); });
    case Qt::Key_Home:
        if (mods == Qt::ControlModifier)
            return act([&] { t->first(); });
        break;
    case Qt::Key_End:
        if (mods == Qt::ControlModifier)
            return act([&] { t->moveBy(std::numeric_limits<int>::max() / 2); });
        break;
    case Qt::Key_Insert:
        if (mods)
            break;
        return act([&] { t->insert(); });
    case Qt::Key_Delete:
        if (mods == Qt::ControlModifier) {
            // The row goes whatever its cells hold: nothing of it is stored.
            return run([&] {
                // The row asked about is the one deleted: what other
                // programs change meanwhile is read after.
                const OutsideChangesHeld held;
                if (t->rowCount() > 0 &&
                    confirmDelete(this, source_ ? source_->deleteNote() : QString()))
                    t->remove();
            });
        }
        if (refuseReadOnly(currentIndex()))
            return event->accept();
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Handled here whole, so that a Tab that stays (at either end) keeps
        // the focus in the grid instead of passing it on.
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            break;
        const bool back = event->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        const QModelIndex next = moveCursor(back ? MovePrevious : MoveNext, event->modifiers());
        if (next.isValid() && next != currentIndex())
            selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
        return event->accept();
    }
    case Qt::Key_Escape:
        return run([&] { t->cancel(); });
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (state() != EditingState && currentIndex().isValid()) {
            edit(currentIndex(), EditKeyPressed, event);
            return event->accept();
        }
        break;
    default:
        if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
            if (refuseReadOnly(currentIndex()))
                return event->accept();
            break;
        }
        if (!event->text().isEmpty() && event->text().front().isPrint() &&
            !(mods & Qt::ControlModifier)) {
            const QModelIndex idx = currentIndex();
            if (refuseReadOnly(idx))
                return event->accept();
        }
        break;
    }
    QTableView::keyPressEvent(event);
}

// Tab past the last cell goes on as the down arrow past the last row does
// (a new row when this one holds something; none from an untouched new
// row), and Shift+Tab before the first cell stays: neither wraps round to
// the other end of the table, where typing would change another row.
QModelIndex DBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    Table* t = table();
    const QModelIndex cur = currentIndex();
    if ((action != MoveNext && action != MovePrevious) || !t || !t->isOpen() || !model_ ||
        !cur.isValid() || model_->columnCount() == 0)
        return QTableView::moveCursor(action, modifiers);
    // Tab goes over the table's own columns only: a computed column, shown
    // after them, is passed by.
    const QHeaderView* header = horizontalHeader();
    const int first = header->logicalIndex(0);
    int lastVisual = header->count() - 1;
    while (lastVisual > 0 && model_->isComputed(header->logicalIndex(lastVisual)))
        --lastVisual;
    const int last = header->logicalIndex(lastVisual);
    const bool pastLast = cur.column() == last || model_->isComputed(cur.column());
    if (action == MovePrevious && cur.column() == first && cur.row() == 0)
        return cur;
    if (action == MovePrevious && model_->isComputed(cur.column()))
        return model_->index(cur.row(), last);
    if (action == MovePrevious && cur.column() == first)
        return model_->index(cur.row() - 1, last);
    if (action == MoveNext && pastLast && cur.row() < model_->rowCount() - 1)
        return model_->index(cur.row() + 1, first);
    if (action != MoveNext || !pastLast)
        return QTableView::moveCursor(action, modifiers);
    if ((t->state() == Table::State::Insert && !t->modified()) || keepRefusedCell())
        return cur;
    guarded([&] {
        t->next();
        if (t->eof())
            t->append();
    });
    syncToTable();
    const int row = std::clamp(t->currentRow(), 0, std::max(0, model_->rowCount() - 1));
    return model_->index(row, first);
}

void DBGrid::showNote() {
    const QString note = editor_ ? editor_->note() : QString();
    if (note.isEmpty()) {
        hideNote();
        return;
    }
    // Said in a note beside the cell, not in a box: a box would take the keys
    // typed after the refused one. It stays while the text is wrong.
    if (!refusalNote_) {
        refusalNote_ = new QLabel(this);
        refusalNote_->setObjectName(QStringLiteral("RefusalNote"));
        refusalNote_->setForegroundRole(QPalette::ToolTipText);
        refusalNote_->setBackgroundRole(QPalette::ToolTipBase);
        refusalNote_->setAutoFillBackground(true);
        refusalNote_->setFrameShape(QFrame::Box);
        refusalNote_->setMargin(3);
        refusalNote_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    shownNote_ = note;
    refusalNote_->setText(errorBoxText(note));
    refusalNote_->adjustSize();
    const QRect cell = editor_->geometry(); // in the viewport
    QPoint at = viewport()->mapTo(this, cell.bottomLeft() + QPoint(0, 2));
    if (at.y() + refusalNote_->height() > height())
        at.setY(viewport()->mapTo(this, cell.topLeft()).y() - refusalNote_->height() - 2);
    at.setX(std::max(0, std::min(at.x(), width() - refusalNote_->width())));
    refusalNote_->move(at);
    refusalNote_->raise();
    refusalNote_->show();
}

void DBGrid::hideNote() {
    shownNote_.clear();
    if (refusalNote_)
        refusalNote_->hide();
}
