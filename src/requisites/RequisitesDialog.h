#pragma once

#include "costing/Requisites.h"

#include <QDialog>
#include <optional>

class QLineEdit;

// Файл → Реквизиты...: the organisation, its structural unit, the three
// names that sign the costing card and the markup a dish gets by default.
// OK stores them; a markup that is no number or lies outside 0..1000 % is
// refused in the error box, and the dialog stays open on it.
class RequisitesDialog : public QDialog {
public:
    RequisitesDialog(const costing::Requisites& requisites, QChar decimal, QWidget* parent);

    costing::Requisites requisites() const { return requisites_; }

    void accept() override;

    // The markup as typed, with either decimal separator; the reason it is
    // refused in *reason (nothing when it is taken).
    static std::optional<double> readMarkup(const QString& text, QString* reason);

private:
    QLineEdit* field(const char* name, const QString& text);

    costing::Requisites requisites_;
    QLineEdit* organisation_;
    QLineEdit* unit_;
    QLineEdit* composedBy_;
    QLineEdit* productionHead_;
    QLineEdit* director_;
    QLineEdit* markup_;
};

// Shows the dialog over the stored details; OK stores them.
void editRequisites(QWidget* parent, QChar decimal);
