#pragma once

#include "costing/Requisites.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

// Файл → Реквизиты...: the organisation, its structural unit, the three
// names that sign the costing card and the markup a dish gets by default,
// as their table holds them when the dialog opens. OK stores them there; a
// markup that is no number or lies outside 0..1000 % is refused in the error
// box, and so is a store that fails (the table cannot be written, another
// workstation changed the details meanwhile): the dialog stays open with
// everything typed, to be stored again.
class RequisitesDialog : public QDialog {
public:
    RequisitesDialog(const costing::RequisitesStore& store, const costing::StoredRequisites& read,
                     QChar decimal, QWidget* parent);

    // The details as stored by the last OK.
    costing::Requisites requisites() const { return read_.requisites; }

    void accept() override;

    // The markup as typed, with either decimal separator; the reason it is
    // refused in *reason (nothing when it is taken).
    static std::optional<double> readMarkup(const QString& text, QString* reason);

private:
    QLineEdit* field(const char* name, const QString& text, int size);

    costing::RequisitesStore store_;
    costing::StoredRequisites read_; // what the change is stored over
    QLineEdit* organisation_;
    QLineEdit* unit_;
    QLineEdit* composedBy_;
    QLineEdit* productionHead_;
    QLineEdit* director_;
    QLineEdit* markup_;
};

// Shows the dialog over the details as stored now; OK stores them. False
// when nothing was stored (cancelled, or the details could not be read,
// which the error box said).
bool editRequisites(QWidget* parent, costing::RequisitesStore store, QChar decimal);
