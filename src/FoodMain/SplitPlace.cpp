#include "FoodMain/SplitPlace.h"

#include <QEvent>
#include <QSplitter>

namespace {
// More than any screen has: a larger number is not a size the window left.
constexpr int largestSize = 100000;
} // namespace

SplitPlace::SplitPlace(QSplitter* splitter, std::function<Sizes()> defaults)
    : QObject(splitter), splitter_(splitter), defaults_(std::move(defaults)) {
    splitter->installEventFilter(this);
    connect(splitter, &QSplitter::splitterMoved, this, [this] { byDefault_ = false; });
}

bool SplitPlace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == splitter_) {
        if (event->type() == QEvent::Show)
            shown_ = true;
        // Before the splitter lays its parts out at its new size.
        else if (event->type() == QEvent::Resize && byDefault_)
            splitter_->setSizes(defaults_());
    }
    return QObject::eventFilter(watched, event);
}

void SplitPlace::restore(const QStringList& kept) {
    if (kept.size() != splitter_->count())
        return;
    Sizes sizes;
    for (const QString& text : kept) {
        bool ok = false;
        const int size = text.trimmed().toInt(&ok);
        if (!ok || size <= 0 || size > largestSize)
            return;
        sizes << size;
    }
    byDefault_ = false;
    restored_ = sizes;
    splitter_->setSizes(sizes);
}

QStringList SplitPlace::kept() const {
    if (byDefault_)
        return {};
    // Never shown in this run, it stands where it was taken back to.
    const Sizes sizes = shown_ ? splitter_->sizes() : restored_;
    QStringList out;
    for (int size : sizes)
        out << QString::number(size);
    return out;
}
