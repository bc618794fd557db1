#pragma once

#include "estimate/Money.h"

#include <QChar>
#include <QString>

// The report's number and text formats. Nothing is cut, no thousands separator.
namespace estimate {

// %d
QString formatInt(std::int32_t value);
// %-Ns: filled with blanks on the right to at least `width` characters.
QString padRight(const QString& text, int width);
// %W.1f of a quantity: taken to 18 significant digits, then to tenths with a
// tie going away from zero.
QString formatQuantity(double value, int width, QChar decimal);
// %W.2f of money: hundredths from the exact tick count, a tie going to even.
QString formatMoney(Ticks ticks, int width, QChar decimal);
// A price of one unit exactly as it is counted: at least two decimals, up to
// the four of a tick (52,40; 52,405; 0,0125), no fill. Sums made from it
// check by hand against what is shown.
QString formatPrice(Ticks ticks, QChar decimal);

} // namespace estimate
