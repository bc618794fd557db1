#include "Measure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <sys/resource.h>
#include <vector>

namespace measure {

Stats of(std::vector<double> times) {
    if (times.empty())
        return {};
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2], times.back()};
}

Stats timeMs(int reps, const std::function<void(int)>& work,
             const std::function<void(int)>& prepare) {
    std::vector<double> times;
    for (int i = 0; i < reps; ++i) {
        if (prepare)
            prepare(i);
        QElapsedTimer t;
        t.start();
        work(i);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return of(std::move(times));
}

namespace {
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};
} // namespace

void untilPainted(QWidget* widget) {
    PaintWatch watch;
    widget->installEventFilter(&watch);
    // The paint comes from an update request posted to the window; a few
    // rounds of the event loop deliver it, or show that none is due.
    for (int round = 0; round < 4 && !watch.painted; ++round) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    // A change the platform did not schedule a paint for is painted at
    // once: every run measured includes its paint.
    if (!watch.painted)
        widget->repaint();
    widget->removeEventFilter(&watch);
}

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace measure
