#pragma once

#include "store/RowId.h"

#include <QHash>
#include <vector>

// The rows a table shows, by id in the table's order, and where it stands
// among them. The current place and the two ends (before the first row,
// past the last) are set in one place, `place`, so they always agree: an
// empty view stands at both ends with no current row.
class Cursor {
public:
    // The rows shown anew; the place is left as it was (settle it next).
    void reset(std::vector<RowId> ids);
    void clear();

    int size() const { return int(ids_.size()); }
    bool empty() const { return ids_.empty(); }
    RowId id(int index) const { return ids_[size_t(index)]; }
    const std::vector<RowId>& ids() const { return ids_; }

    // The current row's index, or -1 when nothing is shown.
    int current() const { return cur_; }
    bool hasCurrent() const { return cur_ >= 0 && cur_ < size(); }
    RowId currentId() const { return ids_[size_t(cur_)]; }
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }

    // Where the row with this id stands, or -1. The map from ids to places
    // is made when first asked for after the rows changed, so a run of
    // look-ups over unchanged rows costs one pass.
    int indexOf(RowId id) const;

    // Stands on `index`, clamped to the rows; at neither end unless empty.
    void settle(int index);
    // Stands on the first row, at the beginning.
    void toFirst();
    // Stands on `index`, a row that exists, at neither end.
    void moveTo(int index) { place(index, false, false); }
    // Moves by `distance` rows; stops at an end and says so. False when
    // nothing moved because the cursor stood at that end already.
    bool moveBy(int distance);
    // Leaves both ends (a row is being inserted between them).
    void leaveEnds() { bof_ = eof_ = false; }

    void erase(int index);
    void insert(int index, RowId id);
    // Rows taken out and put in while the view is read anew: the current row
    // keeps to its row while that stays; when it goes, the place it had
    // (clamped) is current. The ends are left as they were.
    void eraseRun(int index, int count);
    void insertRun(int index, const RowId* ids, int count);

    // The first index whose row is not before the given one, for rows in order.
    template <class Before> int partitionPoint(Before rowIsBefore) const {
        int lo = 0, hi = size();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (rowIsBefore(ids_[size_t(mid)]))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

private:
    void place(int index, bool bof, bool eof);

    std::vector<RowId> ids_;
    mutable QHash<RowId, int> places_;
    mutable bool placesValid_ = false;
    int cur_ = -1;
    bool bof_ = true;
    bool eof_ = true;
};
