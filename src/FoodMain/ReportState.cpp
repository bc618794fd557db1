// The report box and what it was drawn up for: once the dish or the persons
// change after «Посчитать», or what the estimate reads (a product, an
// ingredient row, a dish's portions, an import), the report shown is an old
// one, greyed with the figures of one portion beneath it (its text kept) until
// the estimate is made again. And where a saved estimate went.
#include "FoodMain/FoodMain.h"
#include "boxes/ErrorBox.h"
#include "dbctrls/DataSource.h"
#include "errors/DatabaseError.h"
#include "export/Naming.h"
#include "kitchen/Definitions.h"
#include "ui_FoodMain.h"

#include <QDir>
#include <QLabel>
#include <QStyle>

namespace {
const char* const Stale = "stale";
const QColor StaleText(128, 128, 128);
} // namespace

void TMainForm::watchReport() {
    ui->Memo1->setProperty(Stale, false);
    listeners_.push_back(DishesTbl.AfterScroll.listen([this](Table&) { checkReportStale(); }));
    listeners_.push_back(DishesTbl.AfterPost.listen([this](Table&) { checkReportStale(); }));
    connect(ui->Edit1, &QLineEdit::textChanged, this, [this] { checkReportStale(); });
    // What the estimate reads changed: any value of a product or an
    // ingredient row, a row of either gone or begun, a dish's portions.
    const auto changed = [this] { reportDataChanged(); };
    for (DataSource* source : {ProductsSrc, RecipesSrc}) {
        connect(source, &DataSource::rowChanged, this, changed);
        connect(source, &DataSource::rowRemoved, this, changed);
        connect(source, &DataSource::rowInserted, this, changed);
    }
    connect(DishesSrc, &DataSource::rowChanged, this, [this](int, int field) {
        if (field < 0 || field == DishesTbl.fieldIndex(kitchen::dish::Portions))
            reportDataChanged();
    });
    // Another workstation changed the products or the ingredient rows.
    for (DataSource* source : {ProductsSrc, RecipesSrc})
        connect(source, &DataSource::refreshed, this, changed);
    // Another workstation renamed the current dish (the catalogue's rules
    // moved the ingredient view with it), or deleted it.
    connect(DishesSrc, &DataSource::refreshed, this, [this] { checkReportStale(); });
}

void TMainForm::reportDataChanged() {
    if (reportMade_)
        showReportStale(true);
}

QString TMainForm::currentDishName() {
    try {
        if (!DishesTbl.isOpen() || DishesTbl.isEmpty())
            return {};
        return DishesTbl.fieldByName(kitchen::dish::Name).asString();
    } catch (const DatabaseError&) {
        return {}; // no dish, or one not named yet
    }
}

void TMainForm::markReportFresh(int persons) {
    reportDish_ = currentDishName();
    reportPersons_ = persons;
    reportMade_ = true;
    showReportStale(false);
}

void TMainForm::checkReportStale() {
    if (!reportMade_ || ui->Memo1->property(Stale).toBool())
        return;
    if (currentDishName() != reportDish_ || ui->UpDown1->typedPosition() != reportPersons_)
        showReportStale(true);
}

void TMainForm::showReportStale(bool stale) {
    QPlainTextEdit* memo = ui->Memo1;
    if (memo->property(Stale).toBool() == stale)
        return;
    QPalette palette = memo->palette();
    if (stale) {
        freshText_ = palette.color(QPalette::Active, QPalette::Text);
        palette.setColor(QPalette::Text, StaleText);
        memo->setToolTip(QStringLiteral("Смета составлена для блюда «%1» %2; с тех пор "
                                        "изменились блюдо, число персон или данные каталога. "
                                        "Нажмите «Посчитать», чтобы составить её заново")
                             .arg(reportDish_, doc::forPersons(reportPersons_)));
    } else {
        palette.setColor(QPalette::Text, freshText_);
        memo->setToolTip(QString());
    }
    memo->setPalette(palette);
    if (perPortion_) {
        // The figures of one portion beneath belong to the same estimate.
        QPalette labelPalette = perPortion_->palette();
        if (stale) {
            freshLabelText_ = labelPalette.color(QPalette::Active, QPalette::WindowText);
            labelPalette.setColor(QPalette::WindowText, StaleText);
        } else {
            labelPalette.setColor(QPalette::WindowText, freshLabelText_);
        }
        perPortion_->setPalette(labelPalette);
        perPortion_->setToolTip(memo->toolTip());
    }
    memo->setProperty(Stale, stale);
    // Style sheets that select on the property see the change.
    memo->style()->unpolish(memo);
    memo->style()->polish(memo);
}

void TMainForm::reportSaved(const QString& path) {
    ui->StatusBar1->showMessage(QStringLiteral("Смета сохранена в файл ") +
                                QDir::toNativeSeparators(path));
}
