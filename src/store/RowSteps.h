#pragma once

#include "store/RowId.h"

#include <vector>

// One step of the way from the rows a view showed to the rows it shows now:
// `count` rows taken out at `index`, or put in there.
struct RowStep {
    enum class Kind { Remove, Insert };
    Kind kind;
    int index;
    int count;
};

// The steps that turn `from` into `to`, to be taken in order: the rows that
// go, from the last up (each index counts the rows as they stand then), then
// the rows that come, from the first down (the rows put in at `index` are
// to[index] ... to[index + count - 1]). The longest run of rows that both
// lists hold in the same order stays where it is; a row that moved among
// them goes and comes again.
std::vector<RowStep> rowSteps(const std::vector<RowId>& from, const std::vector<RowId>& to);
