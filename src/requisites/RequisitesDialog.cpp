/*
 * Builds a form over one reading of the organisation's details, checks the typed markup and stores
 * the result against that same reading. accept() runs readMarkup() first, then hands the typed
 * values together with read_ to the store, and closes the window only when the store took them.
 * After a conflict read_ is replaced by a fresh reading, so the next OK goes over the newer
 * details. editRequisites() makes the first reading itself, so a reading that fails opens no
 * window.
 */
#include "requisites/RequisitesDialog.h"

#include "boxes/ErrorBox.h"
#include "csvfile/CsvWriter.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

RequisitesDialog::RequisitesDialog(const costing::RequisitesStore& store,
                                   const costing::StoredRequisites& read, QChar decimal,
                                   QWidget* parent)
    : QDialog(parent), store_(store), read_(read) {
    setObjectName(QStringLiteral("RequisitesDialog"));
    setWindowTitle(QStringLiteral("Реквизиты"));
    using namespace costing::organisation;
    const costing::Requisites& r = read.requisites;
    auto* form = new QFormLayout;
    organisation_ = field("RequisitesOrganisation", r.organisation, nameSize);
    unit_ = field("RequisitesUnit", r.unit, nameSize);
    composedBy_ = field("RequisitesComposedBy", r.composedBy, signerSize);
    productionHead_ = field("RequisitesProductionHead", r.productionHead, signerSize);
    director_ = field("RequisitesDirector", r.director, signerSize);
    // A markup another tool stored wrong is left to be typed anew, the note says why.
    markup_ = field("RequisitesMarkup",
                    read.markupProblem.isEmpty() ? csvfile::writtenNumber(r.defaultMarkup, decimal)
                                                 : QString(),
                    32);
    // addRow() makes each label the buddy of its field, so Alt with the letter after & moves the
    // focus there; the six letters must stay different.
    form->addRow(QStringLiteral("&Организация:"), organisation_);
    form->addRow(QStringLiteral("&Структурное подразделение:"), unit_);
    form->addRow(QStringLiteral("&Калькуляцию составил:"), composedBy_);
    form->addRow(QStringLiteral("&Заведующий производством:"), productionHead_);
    form->addRow(QStringLiteral("&Руководитель:"), director_);
    form->addRow(QStringLiteral("&Наценка по умолчанию, %:"), markup_);
    organisation_->setMinimumWidth(360);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // OK runs the accept() below, which may leave the window open; Cancel stores nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &RequisitesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RequisitesDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    // With the markup field left empty, readMarkup() refuses OK until a number is typed.
    if (!read.markupProblem.isEmpty()) {
        auto* note = new QLabel(read.markupProblem, this);
        note->setObjectName(QStringLiteral("RequisitesNote"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addWidget(buttons);
}

QLineEdit* RequisitesDialog::field(const char* name, const QString& text, int size) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(QString::fromLatin1(name));
    // A stored text longer than size is cut here, since setMaxLength() also shortens what the edit
    // already holds.
    edit->setMaxLength(size); // what the table's field keeps
    return edit;
}

// Drops one trailing percent sign and parses with a point whatever the locale: " 12,5 % " becomes
// "12.5" and gives 12.5, while "1 000" is refused for its space. *reason is written only on
// refusal, and must then point to a string.
std::optional<double> RequisitesDialog::readMarkup(const QString& text, QString* reason) {
    QString plain = text.trimmed();
    if (plain.endsWith(u'%'))
        plain = plain.chopped(1).trimmed();
    plain.replace(u',', u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        *reason = plain.isEmpty() ? QStringLiteral("Впишите наценку по умолчанию: число "
                                                   "процентов от 0 до 1000")
                                  : QStringLiteral("Наценка «%1» не число: впишите число "
                                                   "процентов от 0 до 1000")
                                        .arg(text.trimmed());
        return std::nullopt;
    }
    // Both ends of the range are allowed: 0 and 1000 pass, 1000.5 is refused.
    if (value < 0) {
        *reason = QStringLiteral("Наценка не может быть меньше 0 %");
        return std::nullopt;
    }
    if (value > 1000) {
        *reason = QStringLiteral("Наценка не может быть больше 1000 %");
        return std::nullopt;
    }
    // "-0" gets past the check for negatives because -0.0 < 0 is false, but it equals 0 here.
    return value == 0 ? 0.0 : value; // no "-0"
}

void RequisitesDialog::accept() {
    QString reason;
    const std::optional<double> markup = readMarkup(markup_->text(), &reason);
    if (!markup) {
        showErrorBox(reason);
        markup_->setFocus(Qt::OtherFocusReason);
        markup_->selectAll();
        return;
    }
    // The names are stored without surrounding spaces and may be empty; only the markup is
    // checked.
    costing::Requisites typed;
    typed.organisation = organisation_->text().trimmed();
    typed.unit = unit_->text().trimmed();
    typed.composedBy = composedBy_->text().trimmed();
    typed.productionHead = productionHead_->text().trimmed();
    typed.director = director_->text().trimmed();
    typed.defaultMarkup = *markup;
    try {
        store_.store(typed, read_);
    } catch (const DatabaseError& e) {
        // Nothing stored, nothing typed lost.
        if (e.kind() != DatabaseError::Kind::Conflict) {
            showErrorBox(QStringLiteral("Реквизиты не сохранены: ") + e.message(),
                         QStringLiteral("Введённое осталось в окне: нажмите «ОК», чтобы "
                                        "сохранить его ещё раз, или «Отмена»"));
            return;
        }
        // Changed elsewhere meanwhile: the next OK stores over what is there now.
        try {
            // Should this reading fail as well, the older read_ stays and the next OK is stored
            // against it again.
            read_ = store_.read();
        } catch (const DatabaseError&) {
        }
        showErrorBox(QStringLiteral("Реквизиты не сохранены: их изменили на другом рабочем "
                                    "месте, пока это окно было открыто"),
                     QStringLiteral("Введённое осталось в окне: «ОК» сохранит его вместо "
                                    "сохранённого там, «Отмена» оставит сохранённое"));
        return;
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    // Set only after the store succeeded, so requisites() never returns values that were merely
    // typed.
    read_.requisites = typed;
    QDialog::accept();
}

bool editRequisites(QWidget* parent, costing::RequisitesStore store, QChar decimal) {
    costing::StoredRequisites read;
    // Only a DatabaseError becomes a message here; any other exception reaches the caller.
    try {
        read = store.read();
    } catch (const DatabaseError& e) {
        showErrorBox(QStringLiteral("Реквизиты не прочитаны: ") + e.message());
        return false;
    }
    // exec() runs its own event loop, so the dialog on the stack lives until the user closes it.
    RequisitesDialog dialog(store, read, decimal, parent);
    return dialog.exec() == QDialog::Accepted;
}
