#pragma once

#include "costing/Card.h"
#include "costing/Requisites.h"

#include <QChar>
#include <QString>

class QPagedPaintDevice;

// The costing card on paper (form ОП-1): A4 landscape, each sheet of six
// calculations with the form's heading, the table of products whose rows
// flow over pages (the table's heading again on each), the card's totals
// and the three signatures.
namespace cardpaper {

QString toHtml(const costing::Card& card, const costing::Requisites& requisites, QChar decimal);
// A4 landscape with margins of 10 mm.
void preparePage(QPagedPaintDevice& device);
void print(const costing::Card& card, const costing::Requisites& requisites, QChar decimal,
           QPagedPaintDevice& device);
// The whole file or nothing; false with the reason in *error.
bool writePdf(const costing::Card& card, const costing::Requisites& requisites, QChar decimal,
              const QString& path, QString* error);

} // namespace cardpaper
