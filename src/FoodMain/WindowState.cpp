// What the window remembers between runs: its size and place, where the page's
// splitters stand, the page in front, the current dish and the number of persons.
#include "FoodMain/FoodMain.h"
#include "FoodMain/SplitPlace.h"
#include "boxes/ErrorBox.h"
#include "kitchen/Definitions.h"
#include "settings/Settings.h"
#include "ui_FoodMain.h"

#include <QDir>

#include <QUrl>

namespace {
const QString geometryKey = QStringLiteral("geometry");
const QString pageKey = QStringLiteral("page");
const QString dishKey = QStringLiteral("dish");
const QString personsKey = QStringLiteral("persons");
const QString dishesSplitterKey = QStringLiteral("dishesSplitter");
const QString estimateSplitterKey = QStringLiteral("estimateSplitter");

// Each folder of tables has its own, and each server: the dish belongs to
// those tables.
QString groupOf(const QString& tablesDir) {
    return QStringLiteral("window-") +
           QString::fromLatin1(QUrl::toPercentEncoding(QDir::cleanPath(tablesDir)));
}

QString serverGroup(const QString& whereabouts) {
    return QStringLiteral("window-server-") +
           QString::fromLatin1(QUrl::toPercentEncoding(whereabouts));
}
} // namespace

// As the cook would do it, after the start.
void TMainForm::restoreRemembered() {
    if (refused())
        return;
    ProgramSettings settings;
    settings.beginGroup(onServer() ? serverGroup(tablesPlace()) : groupOf(tablesDir()));
    placeRestored_ = restoreGeometry(settings.value(geometryKey).toByteArray());
    // At another size of the window (a smaller screen) the splitters share
    // out what there is; no group goes below its least size.
    dishesPlace_->restore(settings.value(dishesSplitterKey).toStringList());
    estimatePlace_->restore(settings.value(estimateSplitterKey).toStringList());
    bool ok = false;
    const int page = settings.value(pageKey).toInt(&ok);
    if (ok && page >= 0 && page < ui->PageControl1->count())
        ui->PageControl1->setCurrentIndex(page);
    const int persons = settings.value(personsKey).toInt(&ok);
    if (ok && persons >= ui->UpDown1->minimum() && persons <= ui->UpDown1->maximum())
        ui->UpDown1->setPosition(persons);
    const QString dish = settings.value(dishKey).toString();
    if (!dish.isEmpty() && DishesTbl.isOpen())
        guarded([&] {
            if (DishesTbl.fieldByName(kitchen::dish::Name).asString() != dish)
                DishesTbl.locate(kitchen::dish::Name, dish, false);
        });
}

void TMainForm::remember() {
    if (refused())
        return;
    ProgramSettings settings;
    settings.beginGroup(onServer() ? serverGroup(tablesPlace()) : groupOf(tablesDir()));
    settings.setValue(geometryKey, saveGeometry());
    // Where the default stands, nothing is kept: it comes back by itself.
    auto keep = [&settings](const QString& key, const SplitPlace* place) {
        if (const QStringList sizes = place->kept(); !sizes.isEmpty())
            settings.setValue(key, sizes);
        else
            settings.remove(key);
    };
    keep(dishesSplitterKey, dishesPlace_);
    keep(estimateSplitterKey, estimatePlace_);
    settings.setValue(pageKey, ui->PageControl1->currentIndex());
    settings.setValue(personsKey, ui->UpDown1->position());
    try {
        if (DishesTbl.isOpen() && !DishesTbl.isEmpty()) {
            const Value name = DishesTbl.storedValue(DishesTbl.fieldIndex(kitchen::dish::Name));
            settings.setValue(dishKey, name.isNull() ? QString() : name.asString());
        }
    } catch (const DatabaseError&) {
        // No dish to remember: the one remembered before stays.
    }
}
