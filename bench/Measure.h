#pragma once

#include <QString>
#include <functional>

namespace measure {

// The median, in milliseconds, of `reps` runs of work; prepare runs untimed before each.
double medianMs(int reps, const std::function<void(int)>& work,
                const std::function<void(int)>& prepare = {});

// The process's peak resident memory so far, in MiB.
double peakMiB();

} // namespace measure
