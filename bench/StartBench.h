#pragma once

#include "Measure.h"

#include <QString>
#include <QStringList>
#include <functional>

// The whole process, from its start to its window's first paint: the program
// and a floor process showing the same window without its data.
namespace startbench {

// Drops the files from the system's cache (written out first), so that the
// next start reads them from the disk.
void evict(const QString& tablesDir);
// The same for the files of `folder` (not its subfolders) that match `nameFilters`.
void evictFiles(const QString& folder, const QStringList& nameFilters);

// Starts `program` with `args` `reps` times, each until it says it painted;
// with `cold`, the tables are evicted before each start.
measure::Stats firstPaint(const QString& program, const QStringList& args, const QString& tablesDir,
                          bool cold, int reps);
// The same with `beforeEach` run before each start (untimed), when given.
measure::Stats firstPaint(const QString& program, const QStringList& args,
                          const std::function<void()>& beforeEach, int reps);

// The environment variable that makes a start report its first paint.
inline const char* signalVariable() {
    return "RECIPES_BENCH_FIRST_PAINT";
}

} // namespace startbench
