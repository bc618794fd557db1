#pragma once

#include "Measure.h"

#include <QString>

// One row of the benchmark's table: the program's figures and the floor's.
struct Result {
    QString op;
    measure::Stats ours;
    measure::Stats floor;
    QString unit = QStringLiteral("ms");
};
