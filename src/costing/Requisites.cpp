#include "costing/Requisites.h"

#include "filedialogs/Settings.h"

namespace costing {

namespace {
const QString group = QStringLiteral("requisites");
}

Requisites loadRequisites() {
    ProgramSettings settings;
    settings.beginGroup(group);
    Requisites r;
    r.organisation = settings.value(QStringLiteral("organisation")).toString();
    r.unit = settings.value(QStringLiteral("unit")).toString();
    r.composedBy = settings.value(QStringLiteral("composedBy")).toString();
    r.productionHead = settings.value(QStringLiteral("productionHead")).toString();
    r.director = settings.value(QStringLiteral("director")).toString();
    bool ok = false;
    const double markup = settings.value(QStringLiteral("defaultMarkup")).toDouble(&ok);
    r.defaultMarkup = ok && markup >= 0 && markup <= 1000 ? markup : 0;
    return r;
}

void storeRequisites(const Requisites& r) {
    ProgramSettings settings;
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("organisation"), r.organisation);
    settings.setValue(QStringLiteral("unit"), r.unit);
    settings.setValue(QStringLiteral("composedBy"), r.composedBy);
    settings.setValue(QStringLiteral("productionHead"), r.productionHead);
    settings.setValue(QStringLiteral("director"), r.director);
    settings.setValue(QStringLiteral("defaultMarkup"), r.defaultMarkup);
}

} // namespace costing
