#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

class QSplitter;

// Where a splitter of the window stands: the sizes of its two parts. Until
// the cook drags it, or sizes kept from the last run are taken back, it
// stands where its defaults say, worked out again whenever it changes size.
// After that the splitter shares out a new size itself, by its parts'
// stretch: those that stretch in proportion to their sizes, while one that
// does not keeps its size as long as the others can have their least.
class SplitPlace : public QObject {
public:
    using Sizes = QList<int>;
    SplitPlace(QSplitter* splitter, std::function<Sizes()> defaults);

    // Takes back the sizes kept: a number for each part, a size; anything
    // else (a damaged setting) is ignored and leaves the default.
    void restore(const QStringList& kept);
    // What to keep for the next run; empty while the default stands.
    QStringList kept() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSplitter* splitter_;
    std::function<Sizes()> defaults_;
    bool byDefault_ = true;
    bool shown_ = false;
    Sizes restored_;
};
