#pragma once

#include "costing/CardStore.h"

#include <QDialog>

class QLineEdit;

// «Карточка блюда»: the dish's markup, the yield of one dish and its number
// in the collection of recipes. OK stores them in one transaction; a figure
// that is not one is refused in the error box, the dialog stays open and
// nothing is stored. A dish with no markup of its own shows the default.
class DishCardDialog : public QDialog {
    Q_OBJECT
public:
    DishCardDialog(const costing::CardStore& store, const QString& dish, double defaultMarkup,
                   QChar decimal, QWidget* parent);

    void accept() override;

signals:
    // After the card was stored.
    void stored();

private:
    costing::CardStore store_;
    QString dish_;
    QChar decimal_;
    QLineEdit* markup_;
    QLineEdit* yield_;
    QLineEdit* number_;
};
