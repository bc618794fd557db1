#pragma once

#include <QStringList>

class QWidget;
class TMainForm;

// Titles the application object: the task-bar text and every error box's caption.
void titleApplication();

// With RECIPES_BENCH_FIRST_PAINT set, the window's first paint is said on the
// standard output ("first paint") and the program quits: the benchmark times
// a whole start this way.
void reportFirstPaint(QWidget* window);

// The exit status of a copy that was refused the tables: it shows no window.
inline constexpr int refusedExitStatus = 1;

// Shows the created main window maximised and runs the event loop until it
// is closed; its exit status. A window refused the tables (another copy holds
// them) has said so already: nothing is shown, and the status says it failed.
// When the cook asked for a restart (another place of tables), a new copy of
// the program is started as the window's closes.
int runMainWindow(TMainForm& window);
// This program started anew, with its own arguments.
void restartProgram();
// `program` started with `arguments`, less those that name the place of the
// tables (--server, --files), so that it opens the place chosen last; whether
// it started (and its process id in pid).
bool restartProgram(const QString& program, QStringList arguments, qint64* pid = nullptr);
