#include "dbctrls/DBGrid.h"

#include "boxes/ErrorBox.h"
#include "dbctrls/DBGridDelegate.h"
#include "dbctrls/FieldText.h"
#include "dbctrls/UnreadNote.h"
#include "store/ReadBatch.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <utility>

GridHeader::GridHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {}

void GridHeader::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measured_.clear();
    QHeaderView::changeEvent(event);
}

// Row headers all have the same size; column titles are measured once.
QSize GridHeader::sectionSizeFromContents(int logicalIndex) const {
    if (orientation() == Qt::Vertical)
        return {width(), defaultSectionSize()};
    if (logicalIndex >= measured_.size())
        measured_.resize(logicalIndex + 1);
    QSize& size = measured_[logicalIndex];
    if (!size.isValid())
        size = QHeaderView::sectionSizeFromContents(logicalIndex);
    return size;
}

DBGrid::DBGrid(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, this));
    auto* delegate = new DBGridDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &DBGridDelegate::editorOpened, this, [this](FieldEditor* editor) {
        editor_ = editor;
        hideNote();
        connect(editor, &QLineEdit::textChanged, this, [this, editor] {
            if (editor != editor_)
                return;
            const QString before = shownNote_;
            showNote();
            if (!shownNote_.isEmpty() && shownNote_ != before)
                QApplication::beep();
        });
    });
    connect(delegate, &DBGridDelegate::textEditedByUser, this, &DBGrid::beginRowEdit);
    // The view closes its editor itself after Enter, Escape or a click
    // elsewhere (it hears of it first), unless the field refused its text.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        if (editor == editor_ && !isEditing()) {
            editor_ = nullptr;
            hideNote();
        }
    });
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setAutoScroll(false); // the grid scrolls once the current row settles, see scheduleScroll()
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(fontMetrics().horizontalAdvance(u'W') * 2);

    horizontalHeader()->setHighlightSections(false);
    // The scroll bars fill their own background: a step that moves them
    // repaints them alone, not the frames of every widget they sit on.
    verticalScrollBar()->setAutoFillBackground(true);
    horizontalScrollBar()->setAutoFillBackground(true);
    connect(qApp, &QApplication::focusChanged, this, &DBGrid::onFocusChanged);
}

void DBGrid::setDataSource(DataSource* source) {
    // The columns are read from the "columns" property once.
    if (!columnsParsed_) {
        columns_ = GridColumn::parse(property("columns").toStringList());
        columnsParsed_ = true;
    }
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (!unreadNote_)
        unreadNote_ = new UnreadNote(this);
    unreadNote_->setDataSource(source);
    DBGridModel* oldModel = model_;
    model_ = new DBGridModel(source, columns_, this);
    connect(model_, &DBGridModel::editFailed, this, [this](const QString& message) {
        commitRefused_ = true;
        failure_ = message;
        if (!handingOver_)
            showErrorBox(message);
    });
    connect(model_, &DBGridModel::readFailed, this, [](const QString& m) { showErrorBox(m); });
    connect(model_, &DBGridModel::indicatorMoved, this, [this](int from, int to) {
        updateRowHeader(from);
        updateRowHeader(to);
    });
    // While rows come and go the view moves its own current index; that is
    // not the user moving, so the table is left alone until it settles. The
    // hold comes before the view hears of the change, the release after.
    auto hold = [this] { ++modelChanging_; };
    auto release = [this] {
        --modelChanging_;
        syncToTable();
    };
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, hold);
    setModel(model_);
    // The view and its headers each make a selection model of their own for
    // a new model and keep only the view's: the rest are dropped here.
    const QList<QItemSelectionModel*> kept = {
        selectionModel(), horizontalHeader()->selectionModel(), verticalHeader()->selectionModel()};
    for (QObject* owner : {static_cast<QObject*>(this), static_cast<QObject*>(horizontalHeader()),
                           static_cast<QObject*>(verticalHeader())})
        for (auto* old : owner->findChildren<QItemSelectionModel*>(Qt::FindDirectChildrenOnly))
            if (!kept.contains(old))
                delete old;
    delete oldModel;
    connect(model_, &QAbstractItemModel::rowsInserted, this, release);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, release);
    connect(model_, &QAbstractItemModel::modelReset, this, release);
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->column(c).width > 0)
            setColumnWidth(c, model_->column(c).width);
    connect(source, &DataSource::currentChanged, this, [this] {
        if (editor_ && currentIndex().row() != std::max(0, table()->currentRow()))
            closeOpenEditor();
        syncToTable();
    });
    connect(source, &DataSource::stateChanged, this, [this] {
        if (table()->state() == Table::State::Browse)
            closeOpenEditor();
        viewport()->update();
    });
    connect(source, &DataSource::refreshing, this, &DBGrid::keepTopRow);
    connect(source, &DataSource::refreshed, this, &DBGrid::restoreTopRow);
    connect(source, &DataSource::updateRecord, this, &DBGrid::handOver);
    connect(source, &DataSource::focusField, this, &DBGrid::onFocusField);
    connect(source, &DataSource::focusRequested, this, &DBGrid::takeFocusOnCurrentRow);
    syncToTable();
}

int DBGrid::addComputedColumn(const QString& title, int width,
                              std::function<QString(int row)> text) {
    if (!model_)
        return -1;
    const int c = model_->addComputedColumn(title, width, std::move(text));
    if (width > 0)
        setColumnWidth(c, width);
    return c;
}

Table* DBGrid::table() const {
    return model_ ? &model_->dataSource()->table() : nullptr;
}

void DBGrid::beginRowEdit() {
    if (Table* t = table(); t && t->state() == Table::State::Browse)
        guarded([t] { t->edit(); });
}

void DBGrid::handOver(QString* refusal) {
    if (!hasTypedText())
        return;
    handingOver_ = true;
    commitData(editor_);
    handingOver_ = false;
    if (!std::exchange(commitRefused_, false))
        return;
    if (refusal)
        *refusal = editor_ && editor_->refuses() ? editor_->refusal() : failure_;
    returnToCell();
}

bool DBGrid::hasTypedText() const {
    return editor_ && editor_->isModified();
}

bool DBGrid::takeTypedText() {
    QString refusal;
    handOver(&refusal);
    if (refusal.isEmpty())
        return true;
    showErrorBox(refusal);
    return false;
}

bool DBGrid::keepRefusedCell() {
    if (!editor_ || !editor_->refuses())
        return false;
    QApplication::beep();
    returnToCell();
    return true;
}

bool DBGrid::holdsRefusedText() const {
    return editor_ &&
           (editor_->refuses() || (editor_ == refusedEditor_ && editor_->text() == refusedText_));
}

void DBGrid::closeOpenEditor() {
    if (editor_) {
        QWidget* e = editor_;
        editor_ = nullptr;
        hideNote();
        commitRefused_ = false; // the rows changed under it: it goes whatever it held
        closeEditor(e, QAbstractItemDelegate::NoHint);
    }
}

// Repaints one row's header, where the row mark is drawn; nothing else moves.
void DBGrid::updateRowHeader(int row) {
    QHeaderView* header = verticalHeader();
    if (row < 0 || row >= header->count())
        return;
    const int y = header->sectionViewportPosition(row);
    const int h = header->sectionSize(row);
    if (y + h > 0 && y < header->viewport()->height())
        header->viewport()->update(0, y, header->viewport()->width(), h);
}

QString DBGrid::indicator(int row) const {
    return model_ ? model_->headerData(row, Qt::Vertical, Qt::DisplayRole).toString() : QString();
}

void DBGrid::syncToTable() {
    if (!model_ || syncing_ || modelChanging_ > 0)
        return;
    // A grid out of sight (on the other page) catches up when it is shown.
    syncPending_ = !isVisible();
    if (syncPending_)
        return;
    const Table* t = table();
    syncing_ = true;
    if (t->isOpen() && model_->rowCount() > 0) {
        const int row = std::clamp(t->currentRow(), 0, model_->rowCount() - 1);
        const int col = std::max(0, currentIndex().column());
        const QModelIndex idx = model_->index(row, col);
        if (currentIndex() != idx)
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
        scheduleScroll();
    }
    syncing_ = false;
}

// The current row is brought into sight once the events at hand are done
// (before the next paint): a walk over many rows lays the view out once,
// not at every step.
void DBGrid::scheduleScroll() {
    if (scrollPending_ || refreshing_)
        return;
    scrollPending_ = true;
    if (isVisible())
        QMetaObject::invokeMethod(this, &DBGrid::scrollToCurrent, Qt::QueuedConnection);
}

void DBGrid::keepTopRow() {
    refreshing_ = true;
    const int row = rowAt(0);
    topRow_ =
        row >= 0 && model_ ? QPersistentModelIndex(model_->index(row, 0)) : QPersistentModelIndex();
    topOffset_ = row >= 0 ? rowViewportPosition(row) : 0;
}

// The row that stood at the top stands there again (when it is still
// there); the rows came and went around it.
void DBGrid::restoreTopRow() {
    refreshing_ = false;
    if (!topRow_.isValid())
        return;
    const int row = topRow_.row();
    topRow_ = QPersistentModelIndex();
    updateGeometries();
    if (verticalScrollMode() == ScrollPerItem)
        verticalScrollBar()->setValue(verticalHeader()->visualIndex(row));
    else
        verticalScrollBar()->setValue(verticalHeader()->sectionPosition(row) - topOffset_);
}

void DBGrid::scrollToCurrent() {
    if (scrollPending_ && isVisible() && currentIndex().isValid())
        scrollTo(currentIndex());
    scrollPending_ = false;
}

void DBGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    if (syncPending_)
        syncToTable();
    if (scrollPending_)
        QMetaObject::invokeMethod(this, &DBGrid::scrollToCurrent, Qt::QueuedConnection);
}

// The rows on the screen are read in one read transaction of the table.
void DBGrid::paintEvent(QPaintEvent* event) {
    ReadBatch batch(table());
    QTableView::paintEvent(event);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    changingCurrent_ = true;
    QTableView::currentChanged(current, previous);
    changingCurrent_ = false;
    if (std::exchange(stayOnRow_, false) && previous.isValid()) {
        // The cell left behind refused its text: back to it, nothing moved.
        setCurrentQuietly(previous);
        if (editor_)
            editor_->setFocus(Qt::OtherFocusReason);
        selectAfterClick(previous);
        return;
    }
    scheduleScroll();
    Table* t = table();
    if (syncing_ || modelChanging_ > 0 || !t || !t->isOpen() || !current.isValid())
        return;
    if (current.row() != std::max(0, t->currentRow())) {
        guarded([&] { t->moveToRow(current.row()); });
        syncToTable();
        if (current.row() == std::max(0, t->currentRow()))
            return;
        // The table refused the move (a row elsewhere could not be stored):
        // the selection comes back to the row that is current.
        selectAfterClick(currentIndex());
    }
}

// A click selects its cell after the view moved; the selection comes back to
// `index` after it, while that is still current.
void DBGrid::selectAfterClick(const QModelIndex& index) {
    const QPersistentModelIndex back(index);
    QMetaObject::invokeMethod(
        this,
        [this, back] {
            if (back.isValid() && currentIndex() == back)
                selectionModel()->select(back, QItemSelectionModel::ClearAndSelect);
        },
        Qt::QueuedConnection);
}

// The grid's current cell set without moving the table (the grid follows it).
void DBGrid::setCurrentQuietly(const QModelIndex& index) {
    syncing_ = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

void DBGrid::commitData(QWidget* editor) {
    auto* line = qobject_cast<FieldEditor*>(editor);
    if (line && line->refuses()) {
        // Its note says why, beside it: never a value made of the rest.
        QApplication::beep();
        commitRefused_ = true;
        if (line == editor_)
            showNote();
        return;
    }
    if (line && line == refusedEditor_ && line->text() == refusedText_) {
        commitRefused_ = true; // the same text again: refused without a second box
        failure_ = refusedWhy_;
        return;
    }
    commitRefused_ = false;
    QTableView::commitData(editor);
    if (commitRefused_ && line) {
        refusedEditor_ = line;
        refusedText_ = line->text();
        refusedWhy_ = failure_;
    }
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool refused = commitRefused_;
    commitRefused_ = false;
    if (refused && editor && hint != QAbstractItemDelegate::RevertModelCache) {
        stayOnRow_ = changingCurrent_;
        // Within the grid the keyboard goes back to the cell. Gone to another
        // control or a box, it is let go: the cell stays open as it is, its
        // row pending, and a store of the row is refused until it is mended.
        if (isMine(QApplication::focusWidget()))
            editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    refusedEditor_ = nullptr;
    if (editor == editor_)
        hideNote();
    QTableView::closeEditor(editor, hint);
}

bool DBGrid::refuseReadOnly(const QModelIndex& index) {
    if (!model_ || !index.isValid() || (model_->flags(index) & Qt::ItemIsEditable))
        return false;
    QApplication::beep();
    return true;
}

bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger == AnyKeyPressed && event && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() && key->text().front().isPrint() && refuseReadOnly(index))
            return false;
    }
    return QTableView::edit(index, trigger, event);
}
