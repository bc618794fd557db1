/*
 * Turns figures into report text by rounding strings of decimal digits or whole ticks, never a
 * binary fraction. Quantities are rounded from their printed digits, money from its tick count,
 * and both then pass through assemble, which places the decimal sign, the minus and the fill.
 */
#include "estimate/Formats.h"

#include <cmath>
#include <cstdio>

namespace estimate {

namespace {

// Takes the digits without a decimal sign, the last `decimals` of them being the fraction. Zeros
// in front guarantee a whole part: "5" with two decimals becomes "005", then 0,05.
QString assemble(bool negative, QString digits, int decimals, int width, QChar decimal) {
    while (digits.size() < decimals + 1)
        digits.prepend(u'0');
    // A negative value that rounded to nothing is shown without a minus.
    const bool zero = digits.count(u'0') == digits.size();
    QString text = digits.left(digits.size() - decimals) + decimal + digits.right(decimals);
    if (negative && !zero)
        text.prepend(u'-');
    return text.rightJustified(width, u' ');
}

// Adds one to a string of decimal digits.
void increment(QString& digits) {
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
        // A nine becomes zero and carries to the left; if every digit was nine, the string grows,
        // so 9.96 goes from "99" to "100" and shows as 10.0.
        digits[i] = u'0';
    }
    digits.prepend(u'1');
}

} // namespace

QString formatInt(std::int32_t value) {
    return QString::number(value);
}

QString padRight(const QString& text, int width) {
    return text.leftJustified(width, u' ');
}

QString formatQuantity(double value, int width, QChar decimal) {
    if (std::isnan(value))
        return QStringLiteral("NAN").rightJustified(width, u' ');
    if (std::isinf(value))
        return QString(value < 0 ? "-INF" : "INF").rightJustified(width, u' ');
    // 18 significant digits: d.ddddddddddddddddde±x
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
    const QString s = QString::fromLatin1(buf);
    // Leaves out the decimal sign at position 1, giving 18 bare digits.
    const QString significant = s.left(1) + s.mid(2, 17);
    const int exponent = s.mid(s.indexOf(u'e') + 1).toInt();
    // Digits through the tenths position.
    const int keep = exponent + 2;
    // An exponent of 1 keeps three digits, so 12.34 gives "123". For 0.25 one digit is kept and
    // the 5 after it lifts "2" to "3", shown as 0.3. With keep at 0 the first digit is itself the
    // hundredths and only decides between 0.0 and 0.1; below that the value is under 0.01.
    QString tenths;
    if (keep < 0) {
        tenths = QStringLiteral("0");
    } else if (keep == 0) {
        tenths = significant[0] >= u'5' ? QStringLiteral("1") : QStringLiteral("0");
    } else if (keep >= significant.size()) {
        tenths = significant + QString(keep - significant.size(), u'0');
    } else {
        tenths = significant.left(keep);
        if (significant[keep] >= u'5')
            increment(tenths);
    }
    return assemble(value < 0, tenths, 1, width, decimal);
}

QString formatMoney(Ticks ticks, int width, QChar decimal) {
    const bool negative = ticks < 0;
    // Negated as unsigned, because the lowest tick value has no positive counterpart in 64 signed
    // bits.
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(ticks) : std::uint64_t(ticks);
    std::uint64_t hundredths = magnitude / 100;
    const std::uint64_t rest = magnitude % 100;
    // 524050 ticks stay at 52.40 because 5240 is even, while 524150 go up from 5241 to 52.42.
    if (rest > 50 || (rest == 50 && (hundredths & 1u)))
        ++hundredths;
    return assemble(negative, QString::number(hundredths), 2, width, decimal);
}

QString formatPrice(Ticks ticks, QChar decimal) {
    const bool negative = ticks < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(ticks) : std::uint64_t(ticks);
    QString text = assemble(negative, QString::number(magnitude), 4, 0, decimal);
    // At most two of the four decimals go, so 524000 ticks end as 52.40 and never as 52.4.
    for (int dropped = 0; dropped < 2 && text.endsWith(u'0'); ++dropped)
        text.chop(1);
    return text;
}

} // namespace estimate
