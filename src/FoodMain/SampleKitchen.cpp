// Справка → Пример кухни...: a kitchen to try the program on, in a second
// window over a folder of its own. The user's own tables, in files or on a
// server, are never touched.
#include "sample/SampleKitchen.h"
#include "FoodMain/FoodMain.h"
#include "boxes/ErrorBox.h"

#include <QAction>
#include <QFileInfo>

TMainForm* TMainForm::openSampleKitchen() {
    TMainForm* window = sample_ ? this : sampleKitchen_.data();
    if (!window) {
        // Made when missing; a folder there is taken as it is (deleting it
        // gives a fresh sample the next time).
        const QString dir = sample::folder();
        if (!QFileInfo(dir).isDir() && !guarded([&] { sample::make(dir); }))
            return nullptr; // the error box said why
        auto opened = std::make_unique<TMainForm>(dir);
        if (opened->refused()) // another copy of the program has it open: its box said so
            return nullptr;
        opened->sample_ = true;
        // Where the program keeps the cook's own tables is chosen in the
        // cook's window: the sample neither changes that choice nor moves
        // onto a server.
        for (const char* name : {"ServerConnectAction", "CopyToServerAction"})
            if (auto* action = opened->findChild<QAction*>(QLatin1String(name)))
                action->setEnabled(false);
        opened->setAttribute(Qt::WA_DeleteOnClose);
        opened->setWindowTitle(QStringLiteral("Рецепты — пример кухни"));
        opened->restoreRemembered();
        sampleKitchen_ = opened.release();
        window = sampleKitchen_;
        if (window->placeRestored())
            window->show();
        else
            window->showMaximized();
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
