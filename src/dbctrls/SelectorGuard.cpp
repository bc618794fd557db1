#include "dbctrls/SelectorGuard.h"

#include <QComboBox>
#include <QEvent>

namespace {

class WheelRefuser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void refuseWheel(QComboBox* box) {
    box->installEventFilter(new WheelRefuser(box));
}
