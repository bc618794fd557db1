#pragma once

#include "costing/CardStore.h"
#include "costing/Requisites.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

// The costing card of a dish: its approved calculations side by side (the
// newest six, the newest last), each a column of norm, price and sum over
// the product lines, with the current calculation last where it differs
// from the newest approved; under them the set cost for 100 dishes, the
// markup, the sale price of one dish and the yield. «Утвердить» stores the
// current calculation as the next one. The default markup and the
// organisation's details are read from their table whenever the card is
// read anew and whenever it goes on paper, so that what another workstation
// stored is what the card uses.
class CostingCardWindow : public QWidget {
    Q_OBJECT
public:
    CostingCardWindow(const costing::CardStore& store, const costing::RequisitesStore& requisites,
                      QChar decimal, QWidget* parent);

    // Shows the dish's card, read anew.
    void showDish(const QString& dish);
    const QString& dish() const { return dish_; }
    // Reads the card anew: the approved calculations and today's figures.
    void recompute();
    // The card as shown, for paper.
    const costing::Card& card() const { return card_; }
    // Whether the current calculation is new (it can be approved); else why not.
    bool canApprove() const { return current_.has_value() && currentIsNew_; }
    const QString& reason() const { return reason_; }

    // Stores the current calculation as the next one; false after the error
    // box said why not.
    bool approve();
    // The dish's card dialog, open beside the window.
    void editDishCard();
    void setDecimal(QChar decimal);
    // What is typed elsewhere and not stored yet (the main window's pending
    // rows) is stored before a calculation is approved or the card goes out
    // on paper: `store` stores it, or says why not in the error box and
    // returns false, and then nothing is done. The card is read anew after.
    void setStorePending(std::function<bool()> store) { storePending_ = std::move(store); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void fill();
    // The markup of the dish's current calculation when it has none of its own.
    double defaultMarkup();

    bool storedFirst();

    std::function<bool()> storePending_;
    costing::CardStore store_;
    costing::RequisitesStore requisites_;
    QChar decimal_;
    QString dish_;
    costing::Card card_;
    std::optional<costing::Figures> current_;
    bool currentIsNew_ = false;
    QString reason_; // why there is no calculation to approve
    QLabel* heading_;
    QTableWidget* grid_;
    QLabel* status_;
    QPushButton* approve_;
};
