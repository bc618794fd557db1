// The organisation's details and the default markup: kept in their own table
// beside the others (costing/Requisites.h), so that every workstation of a
// server shows and approves with the same; this computer's settings file
// keeps only what is its own (the window, the folders, the connection).
#include "FoodMain/FoodMain.h"
#include "boxes/ErrorBox.h"
#include "costing/Requisites.h"
#include "costingwindow/CostingCardWindow.h"
#include "requisites/RequisitesDialog.h"
#include "settings/Settings.h"

namespace {

// Where the settings file kept the details before they had a table.
const QString settingsGroup = QStringLiteral("requisites");

} // namespace

// What an earlier version kept in this computer's settings file goes into the
// table once, while the table holds none; the file no longer keeps it then.
// When the table has details already (another workstation's), they stand.
void TMainForm::moveRequisitesFromSettings() {
    if (!tables_->OrganisationTbl.isOpen())
        return;
    ProgramSettings settings;
    settings.beginGroup(settingsGroup);
    if (settings.childKeys().isEmpty())
        return;
    costing::Requisites r;
    r.organisation = settings.value(QStringLiteral("organisation")).toString().trimmed();
    r.unit = settings.value(QStringLiteral("unit")).toString().trimmed();
    r.composedBy = settings.value(QStringLiteral("composedBy")).toString().trimmed();
    r.productionHead = settings.value(QStringLiteral("productionHead")).toString().trimmed();
    r.director = settings.value(QStringLiteral("director")).toString().trimmed();
    bool ok = false;
    const double markup = settings.value(QStringLiteral("defaultMarkup")).toDouble(&ok);
    // As the settings file was read: a markup it did not hold right was 0 %.
    r.defaultMarkup = ok && markup >= 0 && markup <= 1000 ? markup : 0;
    if (!costing::RequisitesStore(tables_->OrganisationTbl).adopt(r))
        return;
    settings.endGroup();
    settings.remove(settingsGroup);
}

void TMainForm::editRequisites() {
    if (refused())
        return;
    Table& t = tables_->OrganisationTbl;
    if (!t.isOpen())
        costing::defineRequisitesTable(t, tablesDir());
    if (::editRequisites(this, costing::RequisitesStore(t), decimal_) && costingCard_)
        costingCard_->recompute(); // with the markup stored now
}
