#pragma once

#include "Journal.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QMessageBox;
class TMainForm;

namespace crash {

// Closes every message box that comes up and keeps its text, so that a start
// that would tell the user something is seen, not left waiting.
class BoxWatcher : public QObject {
public:
    BoxWatcher();
    QStringList texts;

private:
    void poll();
    QTimer timer_;
    QPointer<QMessageBox> last_;
};

// What the window's three tables hold, read through the tables; what cannot
// stand in the journal's terms (a price not in whole kopecks, a Count that is
// no row id, an empty required value) goes to problems.
Contents contentsOf(TMainForm& form, QStringList& problems);

// Drives the tables in dir/Tables until killed, writing the journal to stdout.
int drive(const QString& dir, int run, quint64 seed);

// Checks dir/Tables against the journal and settles the step in flight.
// 0: all is as promised; 2: only what atomic table creation and atomic dish
// changes will fix is wrong, and expectAtomic is off; 1: something else is wrong.
int check(const QString& dir, const QString& journal, bool expectAtomic);

} // namespace crash
