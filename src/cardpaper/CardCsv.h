#pragma once

#include "costing/Card.h"
#include "costing/Requisites.h"

#include <QByteArray>
#include <QChar>
#include <QString>

// The costing card as a CSV file: the heading's facts, one table of every
// calculation side by side (no sheets: a spreadsheet has room), the totals
// under the sums, and the signatures' names. UTF-8 with a byte order mark,
// the list separator that goes with `decimal`.
namespace cardpaper {

QByteArray toCsv(const costing::Card& card, const costing::Requisites& requisites, QChar decimal);
// The whole file or nothing; false with the reason in *error.
bool writeCsv(const costing::Card& card, const costing::Requisites& requisites, QChar decimal,
              const QString& path, QString* error);

} // namespace cardpaper
