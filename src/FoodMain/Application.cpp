#include "FoodMain/Application.h"

#include "FoodMain/FoodMain.h"

#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <cstdio>

void titleApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("recipes"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Рецепты"));
}

namespace {
// Says "first paint" on the standard output once the window has painted, and quits.
class FirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::fputs("first paint\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool seen_ = false;
};
} // namespace

void reportFirstPaint(QWidget* window) {
    if (qEnvironmentVariableIsSet("RECIPES_BENCH_FIRST_PAINT"))
        window->installEventFilter(new FirstPaint(window));
}

int runMainWindow(TMainForm& window) {
    if (window.refused())
        return refusedExitStatus;
    window.restoreRemembered();
    reportFirstPaint(&window);
    // Where the cook left it last time; maximised the first time.
    if (window.placeRestored())
        window.show();
    else
        window.showMaximized();
    const int status = QApplication::exec();
    if (window.restartWanted())
        restartProgram();
    return status;
}

void restartProgram() {
    restartProgram(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
}

// The program with its arguments, less those that name the place of the
// tables: the new copy opens the place chosen.
bool restartProgram(const QString& program, QStringList args, qint64* pid) {
    for (qsizetype i = 0; i < args.size();) {
        const QString& a = args.at(i);
        if (a == QStringLiteral("--server") || a == QStringLiteral("-server"))
            args.remove(i, std::min<qsizetype>(2, args.size() - i));
        else if (a.startsWith(QStringLiteral("--server=")) || a == QStringLiteral("--files"))
            args.remove(i);
        else
            ++i;
    }
    return QProcess::startDetached(program, args, QString(), pid);
}
