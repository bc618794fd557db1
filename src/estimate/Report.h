/*
 * Declares the functions that word each part of the report, from the heading to the total or the
 * missing-product message, taking raw figures and the decimal sign.
 */
#pragma once

#include "estimate/Formats.h"

#include <QString>
#include <QStringList>

// The lines of the estimate report.
namespace estimate::report {

QString dishLine(const QString& dishName);
QString portionsLine(std::int32_t persons, std::int32_t batches);
QString ingredientLine(const QString& product, double quantity, const QString& unit, Ticks cost,
                       QChar decimal);
QStringList missingProductLines(const QString& product);
QString totalLine(Ticks total, QChar decimal);

} // namespace estimate::report
