#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// Up-down arrows attached to a text field holding a whole number. The arrows
// (and the up and down keys in the field) step the number between the bounds.
// The number read is the typed one when it is a whole number within the
// bounds, else the last one accepted; the field then shows the number read,
// as it does whenever it loses the focus.
class UpDown : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int position READ position WRITE setPosition)
public:
    explicit UpDown(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* buddy);
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    void setMinimum(int v) { min_ = v; }
    void setMaximum(int v) { max_ = v; }
    int position() const;
    // The number position() would read now; the field is left as typed.
    int typedPosition() const;
    void setPosition(int value);
    void step(int delta);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAccepted() const;

    QLineEdit* buddy_ = nullptr;
    QToolButton* up_;
    QToolButton* down_;
    int min_ = 0;
    int max_ = 100;
    mutable int accepted_ = 0;
};
