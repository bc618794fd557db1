#include "FoodMain/Application.h"

#include "FoodMain/FoodMain.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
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
    return QApplication::exec();
}
