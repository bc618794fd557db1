#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

// Text to number, with one set of rules for every place that reads a number
// from text: a typed cell, a value set as text, a text value read as a number.
namespace numbers {

// A whole number in the 32-bit range: an optional sign and decimal digits,
// blanks around it ignored, nothing else (no NUL, no separators).
std::optional<std::int32_t> parseInt(const QString& text);

// A finite number: the full stop, the comma or `decimal` as the decimal
// point (at most one of them), an optional exponent, blanks around ignored.
std::optional<double> parseReal(const QString& text, QChar decimal = u'.');

// A double as a 32-bit whole number, rounded to the nearest (a tie to even);
// none outside the range.
std::optional<std::int32_t> roundToInt(double value);

// The messages for text that is no such number.
QString notInteger(const QString& text);
QString notReal(const QString& text);

} // namespace numbers
