#pragma once

#include "Journal.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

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

// The window's tables in the database of the server `conninfo` names, not
// in dir/Tables (set once, before any window opens).
void useServer(const QString& conninfo);
bool onServer();
// The window over dir/Tables, or over the server's database; null (and why
// in `refused`) when the server cannot be reached.
std::unique_ptr<TMainForm> openWindow(const QString& dir, QString& refused);

// What the window's three tables hold, read through the tables; what cannot
// stand in the journal's terms (a price not in whole kopecks, a Count that is
// no row id, an empty required value) goes to problems.
Contents contentsOf(TMainForm& form, QStringList& problems);

// Drives the tables in dir/Tables (or the server's) until killed, writing
// the journal to stdout.
int drive(const QString& dir, int run, quint64 seed);

// Checks dir/Tables against the journal and settles the step in flight.
// 0: all is as promised; 2: only what atomic table creation and atomic dish
// changes will fix is wrong, and expectFix is off; 1: something else is wrong.
int check(const QString& dir, const QString& journal, bool expectFix);

// Starts the window over dir/Tables while another copy works there, and
// closes it again without a change. 0 when this copy was refused (it said
// so, or kept its tables closed); 2 when it opened the tables as if alone.
int second(const QString& dir);

} // namespace crash
