#include "FoodMain/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("UpButton"));
    down_->setObjectName(QStringLiteral("DownButton"));
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setBuddy(QLineEdit* buddy) {
    buddy_ = buddy;
    buddy_->installEventFilter(this);
    setPosition(accepted_);
}

int UpDown::position() const {
    accepted_ = typedPosition();
    showAccepted();
    return accepted_;
}

int UpDown::typedPosition() const {
    if (!buddy_)
        return accepted_;
    const QString text = buddy_->text().trimmed();
    bool ok = false;
    int n = QLocale::system().toInt(text, &ok);
    if (!ok)
        n = text.toInt(&ok);
    return ok && n >= min_ && n <= max_ ? n : accepted_;
}

// The field shows the number in use: a typed text that is no number within
// the bounds gives way to the last one accepted.
void UpDown::showAccepted() const {
    if (!buddy_)
        return;
    const QString shown = QLocale::system().toString(accepted_);
    if (buddy_->text() != shown)
        buddy_->setText(shown);
}

void UpDown::setPosition(int value) {
    accepted_ = std::clamp(value, min_, max_);
    if (buddy_) {
        QLocale locale = QLocale::system();
        buddy_->setText(locale.toString(accepted_));
    }
}

void UpDown::step(int delta) {
    setPosition(position() + delta);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::FocusOut)
        position(); // what the field shows once the cook leaves it is what is used
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
