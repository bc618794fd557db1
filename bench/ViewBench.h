#pragma once

#include "Measure.h"

#include <QString>

class TMainForm;

// What the user waits for in the window, to the paint: the lookup's list
// opening, the first key of type-ahead in it and a walk down the products
// grid, each against stock widgets doing the same over the same rows.
namespace viewbench {

// Opens the product lookup's list and closes it again; each opening is timed
// until the list has painted.
measure::Stats lookupOpen(TMainForm& form, int reps);
// A stock combo box over the same names, its list seven rows high.
measure::Stats lookupOpenFloor(const QString& tablesDir, int reps);

// The first key typed into the lookup, until the box has painted the match.
measure::Stats typeAhead(TMainForm& form, int reps);
// The first match found by its fold index and shown in a stock combo box.
measure::Stats typeAheadFloor(const QString& tablesDir, int reps);

// Down steps in the products grid from its first row, each until painted.
measure::Stats gridWalk(TMainForm& form, int steps);
// The same steps in a stock table view over the same rows, of the same size.
measure::Stats gridWalkFloor(TMainForm& form, const QString& tablesDir, int steps);

} // namespace viewbench
