// Rows that another program (another workstation on a server) changed: the
// view read anew and the controls told step by step, so that the current
// row, a row being edited or inserted, an open cell and the rows a grid is
// scrolled to all stay as they were wherever their rows still are.
#include "store/Table.h"

#include "store/RowSteps.h"

#include <QHash>
#include <QTimer>
#include <algorithm>

namespace {

int holds = 0;
bool readPosted = false;

std::vector<Table*>& waiting() {
    static std::vector<Table*> tables;
    return tables;
}

} // namespace

OutsideChangesHeld::OutsideChangesHeld() {
    ++holds;
}

OutsideChangesHeld::~OutsideChangesHeld() {
    if (--holds > 0 || waiting().empty() || readPosted)
        return;
    // Read from the event loop, once the operation that held them is over.
    readPosted = true;
    QTimer::singleShot(0, &OutsideChangesHeld::readWaiting);
}

bool OutsideChangesHeld::holding() {
    return holds > 0;
}

void OutsideChangesHeld::wait(Table* table) {
    if (std::find(waiting().begin(), waiting().end(), table) == waiting().end())
        waiting().push_back(table);
}

void OutsideChangesHeld::stopWaiting(Table* table) {
    std::erase(waiting(), table);
}

void OutsideChangesHeld::readWaiting() {
    readPosted = false;
    // A table read may run handlers that close or destroy other tables:
    // each is taken off the list before it is read.
    while (holds == 0 && !waiting().empty()) {
        Table* table = waiting().front();
        waiting().erase(waiting().begin());
        table->readOutsideReporting();
    }
}

void Table::changedOutside() {
    if (file_)
        store().changedOutside();
}

void Table::outsideChanged() {
    if (!isOpen())
        return;
    if (OutsideChangesHeld::holding()) {
        OutsideChangesHeld::wait(this);
        return;
    }
    readOutsideReporting();
}

void Table::readOutsideReporting() {
    try {
        readOutside();
    } catch (const std::exception& e) {
        reportOutside(e);
    }
}

void Table::reportOutside(const std::exception& e) const {
    const QString message = errors::messageOf(e);
    if (outsideError_)
        outsideError_(message);
    else
        qWarning("%s: %s", qPrintable(name_), qPrintable(message));
}

void Table::followFilter(const QString& value) {
    if (filterValue_ == value)
        return;
    filterValue_ = value;
    if (isOpen() && filtered_)
        readOutside();
}

// The view read anew. The current row stays current while it is there, else
// the place it had is (and AfterScroll runs: another row is current). A row
// being edited stays in edit with its pending values, even when the other
// program changed or deleted it: its post then meets the row guard, which
// refuses it and says so. A row being inserted stays pending where it stood,
// before the row that followed it.
void Table::readOutside() {
    if (!isOpen())
        return;
    try {
        recoverFilter();
    } catch (const DatabaseError&) {
        return; // still not known: the view stays unread
    }
    const OutsideChangesHeld held; // what comes meanwhile is read after this
    store().forget();
    std::vector<RowId> ids;
    try {
        ids = store().load(activeFilter());
    } catch (const DatabaseError&) {
        // Unreadable now: the rows shown stay, and the next read says why.
        notify(TableChange::Kind::Refreshing);
        notify(TableChange::Kind::Refreshed);
        return;
    }
    forgetUnread();
    const std::optional<RowId> keep = state_ != State::Insert && rows_.hasCurrent()
                                          ? std::optional(rows_.currentId())
                                          : std::nullopt;
    const int oldIndex = rows_.current();
    if (state_ == State::Edit && keep)
        keepEditedRow(ids, *keep);
    notify(TableChange::Kind::Refreshing);
    stepRows(ids);
    bool moved = false;  // another row is current
    bool placed = false; // ... or the current row stands elsewhere
    const int index = keep ? rows_.indexOf(*keep) : -1;
    if (state_ == State::Browse && index < 0) {
        rows_.settle(oldIndex);
        moved = keep.has_value() || rows_.hasCurrent();
    } else if (state_ != State::Insert && index >= 0) {
        // Rows came before or after it: it may be at an end no more.
        placed = index != rows_.current() || (rows_.bof() && index != 0) ||
                 (rows_.eof() && index != rows_.size() - 1);
        if (placed)
            rows_.settle(index);
    }
    if (moved || placed)
        notify(TableChange::Kind::Current, currentRow());
    notify(TableChange::Kind::Refreshed);
    if (moved)
        fire(AfterScroll);
}

// The row being edited stays where it stood, between the rows that stood
// on either side of it (those still there), whatever the other program did
// to it: deleted there or out of the filter now, it is kept until its post
// or cancel, and a row renamed there does not move while it is edited (the
// open cell stays open); its post places it by its values.
void Table::keepEditedRow(std::vector<RowId>& ids, RowId edited) const {
    QHash<RowId, int> place;
    place.reserve(qsizetype(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i)
        place.insert(ids[i], int(i));
    const int cur = rows_.current();
    int before = -1;
    for (int i = cur - 1; i >= 0 && before < 0; --i)
        before = place.value(rows_.id(i), -1);
    int after = int(ids.size());
    for (int i = cur + 1; i < rows_.size() && after == int(ids.size()); ++i)
        after = place.value(rows_.id(i), int(ids.size()));
    const int at = place.value(edited, -1);
    if (at >= 0) {
        if (before < at && at < after)
            return;
        ids.erase(ids.begin() + at);
        if (before > at)
            --before;
    }
    ids.insert(ids.begin() + before + 1, edited);
}

void Table::stepRows(const std::vector<RowId>& ids) {
    for (const RowStep& step : rowSteps(rows_.ids(), ids)) {
        if (step.kind == RowStep::Kind::Insert) {
            putRun(step.index, ids.data() + step.index, step.count);
            continue;
        }
        int end = step.index + step.count;
        // The row being inserted stands among the displayed rows: the rows on
        // either side of it go as two runs, the later first.
        if (state_ == State::Insert && step.index < insertPos_ && end > insertPos_) {
            takeRun(insertPos_, end - insertPos_);
            end = insertPos_;
        }
        takeRun(step.index, end - step.index);
    }
}

void Table::takeRun(int index, int count) {
    const int shown = displayed(index);
    notify(TableChange::Kind::RowsAboutToBeRemoved, shown, -1, count);
    rows_.eraseRun(index, count);
    if (state_ == State::Insert && index < insertPos_)
        insertPos_ -= count;
    notify(TableChange::Kind::RowsRemoved, shown, -1, count);
}

// Rows that come just before the row being inserted stand before it: it
// keeps to the row that followed it (to the end, when it was appended).
void Table::putRun(int index, const RowId* ids, int count) {
    const bool beforeInserted = state_ == State::Insert && index <= insertPos_;
    const int shown = state_ == State::Insert && !beforeInserted ? index + 1 : index;
    notify(TableChange::Kind::RowsAboutToBeInserted, shown, -1, count);
    rows_.insertRun(index, ids, count);
    if (beforeInserted)
        insertPos_ += count;
    notify(TableChange::Kind::RowsInserted, shown, -1, count);
}
