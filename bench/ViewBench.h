#pragma once

#include "Measure.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QWidget;
class Table;

// What the user waits for in the window, to the paint: the lookup's list
// opening, the first key of type-ahead in it and a walk down the products
// grid, each against stock widgets doing the same over the same rows. The
// window is the main window, or any window made from its form with its
// controls bound to the tables given.
namespace viewbench {

// Opens the product lookup's list and closes it again; each opening is timed
// until the list has painted.
measure::Stats lookupOpen(QWidget& form, Table& recipes, int reps);
// A stock combo box over the same names, its list seven rows high.
measure::Stats lookupOpenFloor(const QString& tablesDir, int reps);
measure::Stats lookupOpenStock(const QStringList& names, int reps);
std::unique_ptr<QComboBox> stockBox(const QStringList& names);

// The first key typed into the lookup, until the box has painted the match.
measure::Stats typeAhead(QWidget& form, Table& recipes, int reps);
// The first match found by its fold index and shown in a stock combo box.
measure::Stats typeAheadFloor(const QString& tablesDir, int reps);
// The same over `names`, the first match of a letter found by `firstMatch`.
measure::Stats typeAheadStock(const QStringList& names, int reps,
                              const std::function<QString(const QString&)>& firstMatch);

// Down steps in the products grid from its first row, each until painted.
measure::Stats gridWalk(QWidget& form, Table& products, int steps);
// The same steps in a stock table view over the same rows, of the same size.
measure::Stats gridWalkFloor(QWidget& form, const QString& tablesDir, int steps);
// The fields of the products grid's columns, and the stock view over `rows` of them.
QStringList gridFields(QWidget& form);
measure::Stats gridWalkStock(QWidget& form, std::vector<QStringList> rows, int steps);

} // namespace viewbench
