#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace measure {

// The least, the middle and the most of a series of runs, in milliseconds.
struct Stats {
    double min = 0, median = 0, max = 0;
};

// Times `reps` runs of work; prepare runs untimed before each.
Stats timeMs(int reps, const std::function<void(int)>& work,
             const std::function<void(int)>& prepare = {});
// The same for times taken elsewhere (another process's, each in milliseconds).
Stats of(std::vector<double> times);

// Runs the events at hand until `widget` has painted (and paints it when no
// paint came): what the user waits for after a key or a click.
void untilPainted(QWidget* widget);

// The process's peak resident memory so far, in MiB.
double peakMiB();

} // namespace measure
