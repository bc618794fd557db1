#include "requisites/RequisitesDialog.h"

#include "boxes/ErrorBox.h"
#include "catalog/CsvWriter.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

RequisitesDialog::RequisitesDialog(const costing::Requisites& requisites, QChar decimal,
                                   QWidget* parent)
    : QDialog(parent), requisites_(requisites) {
    setObjectName(QStringLiteral("RequisitesDialog"));
    setWindowTitle(QStringLiteral("Реквизиты"));
    auto* form = new QFormLayout;
    organisation_ = field("RequisitesOrganisation", requisites.organisation);
    unit_ = field("RequisitesUnit", requisites.unit);
    composedBy_ = field("RequisitesComposedBy", requisites.composedBy);
    productionHead_ = field("RequisitesProductionHead", requisites.productionHead);
    director_ = field("RequisitesDirector", requisites.director);
    markup_ = field("RequisitesMarkup", catalog::writtenNumber(requisites.defaultMarkup, decimal));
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
    connect(buttons, &QDialogButtonBox::accepted, this, &RequisitesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RequisitesDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QLineEdit* RequisitesDialog::field(const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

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
    if (value < 0) {
        *reason = QStringLiteral("Наценка не может быть меньше 0 %");
        return std::nullopt;
    }
    if (value > 1000) {
        *reason = QStringLiteral("Наценка не может быть больше 1000 %");
        return std::nullopt;
    }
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
    requisites_.organisation = organisation_->text().trimmed();
    requisites_.unit = unit_->text().trimmed();
    requisites_.composedBy = composedBy_->text().trimmed();
    requisites_.productionHead = productionHead_->text().trimmed();
    requisites_.director = director_->text().trimmed();
    requisites_.defaultMarkup = *markup;
    costing::storeRequisites(requisites_);
    QDialog::accept();
}

void editRequisites(QWidget* parent, QChar decimal) {
    RequisitesDialog dialog(costing::loadRequisites(), decimal, parent);
    dialog.exec();
}
