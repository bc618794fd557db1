/*
 * Keeps the ids a view shows and moves the current place through them. Every change of the rows
 * marks the id-to-index map as out of date, and the next indexOf rebuilds it. After reset, erase
 * or insert the caller must set the place again, while eraseRun and insertRun shift it themselves.
 */
#include "store/Cursor.h"

#include <algorithm>

void Cursor::reset(std::vector<RowId> ids) {
    ids_ = std::move(ids);
    placesValid_ = false;
}

void Cursor::clear() {
    ids_.clear();
    placesValid_ = false;
    place(-1, true, true);
}

int Cursor::indexOf(RowId id) const {
    if (!placesValid_) {
        places_.clear();
        places_.reserve(qsizetype(ids_.size()));
        for (size_t i = 0; i < ids_.size(); ++i)
            places_.insert(ids_[i], int(i));
        placesValid_ = true;
    }
    return places_.value(id, -1);
}

void Cursor::place(int index, bool bof, bool eof) {
    if (ids_.empty()) {
        cur_ = -1;
        bof_ = eof_ = true;
        return;
    }
    cur_ = std::clamp(index, 0, size() - 1);
    bof_ = bof;
    eof_ = eof;
}

void Cursor::settle(int index) {
    place(index, false, false);
}

void Cursor::toFirst() {
    place(0, true, false);
}

bool Cursor::moveBy(int distance) {
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_))
        return false;
    // With 5 rows and the cursor on 3, a distance of 4 aims at 7: place clamps that to 4 and sets
    // eof_.
    const int target = cur_ + distance;
    place(target, target < 0, target >= size());
    return true;
}

void Cursor::erase(int index) {
    ids_.erase(ids_.begin() + index);
    placesValid_ = false;
}

void Cursor::insert(int index, RowId id) {
    ids_.insert(ids_.begin() + index, id);
    placesValid_ = false;
}

void Cursor::eraseRun(int index, int count) {
    ids_.erase(ids_.begin() + index, ids_.begin() + index + count);
    placesValid_ = false;
    // Taking out rows 2 to 4 moves a current 7 to 4, the same row, and a current 3 to 2, the row
    // that followed the run.
    if (cur_ >= index + count)
        cur_ -= count;
    else if (cur_ >= index)
        cur_ = index;
    if (ids_.empty())
        place(-1, true, true);
    else
        cur_ = std::clamp(cur_, 0, size() - 1);
}

void Cursor::insertRun(int index, const RowId* ids, int count) {
    const bool wasEmpty = ids_.empty();
    ids_.insert(ids_.begin() + index, ids, ids + count);
    placesValid_ = false;
    // An empty view had no current index to shift, so the first row put in becomes current.
    if (wasEmpty)
        place(0, false, false);
    else if (cur_ >= index)
        cur_ += count;
}
