/*
 * A 5 ms timer, which also fires inside a modal box's own event loop, keeps a newly seen message
 * box's text and rejects the box.
 */
#include "Harness.h"

#include <QApplication>
#include <QMessageBox>

namespace crash {

BoxWatcher::BoxWatcher() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

void BoxWatcher::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == last_)
        return;
    last_ = box;
    texts << box->text();
    box->reject();
}

} // namespace crash
