/*
 * Turns two lists of row ids into removals and insertions. Each new row is mapped to its old
 * place, the longest rising run of those places is kept, and everything outside it is removed and
 * put in again. From 1 2 3 4 to 3 1 2 5 the places are 2 0 1 -1, so rows 1 and 2 stay: remove 2 at
 * index 2, insert 1 at index 0, insert 1 at index 3.
 */
#include "store/RowSteps.h"

#include <QHash>
#include <algorithm>

namespace {

// Which of `places` (distinct, or -1 for none) belong to a longest strictly
// increasing run of them: patience sorting, n log n.
std::vector<bool> longestRising(const std::vector<int>& places) {
    std::vector<int> tails; // index into places of the smallest tail of each length
    std::vector<int> before(places.size(), -1);
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i] < 0)
            continue;
        // The first tail not below this place is replaced, which keeps the tails rising and so fit
        // for binary search.
        const auto at = std::lower_bound(tails.begin(), tails.end(), places[i],
                                         [&](int t, int p) { return places[size_t(t)] < p; });
        if (at != tails.begin())
            before[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(int(i));
        else
            *at = int(i);
    }
    // The last tail ends a longest run; the links in `before` lead back to its start.
    std::vector<bool> kept(places.size(), false);
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[size_t(i)])
        kept[size_t(i)] = true;
    return kept;
}

} // namespace

std::vector<RowStep> rowSteps(const std::vector<RowId>& from, const std::vector<RowId>& to) {
    QHash<RowId, int> oldPlace;
    oldPlace.reserve(qsizetype(from.size()));
    for (size_t i = 0; i < from.size(); ++i)
        oldPlace.insert(from[i], int(i));
    std::vector<int> places(to.size());
    for (size_t i = 0; i < to.size(); ++i)
        places[i] = oldPlace.value(to[i], -1);
    const std::vector<bool> kept = longestRising(places);
    std::vector<bool> stays(from.size(), false);
    for (size_t i = 0; i < to.size(); ++i)
        if (kept[i])
            stays[size_t(places[i])] = true;

    std::vector<RowStep> steps;
    // Going from the end up, a removal never shifts the indexes of those still to come.
    for (int i = int(from.size()) - 1; i >= 0;) {
        if (stays[size_t(i)]) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !stays[size_t(first - 1)])
            --first;
        steps.push_back({RowStep::Kind::Remove, first, i - first + 1});
        i = first - 1;
    }
    // Going from the front, all rows before i are already in place, so an index in `to` is also
    // the index in the view.
    for (size_t i = 0; i < to.size();) {
        if (kept[i]) {
            ++i;
            continue;
        }
        size_t last = i;
        while (last + 1 < to.size() && !kept[last + 1])
            ++last;
        steps.push_back({RowStep::Kind::Insert, int(i), int(last - i + 1)});
        i = last + 1;
    }
    return steps;
}
