/*
 * Reads numbers strictly: text is trimmed, its form checked, then converted by Qt and the range
 * checked, with nullopt for whatever fails.
 */
#include "text/Numbers.h"

#include <cmath>
#include <limits>

namespace numbers {

std::optional<std::int32_t> parseInt(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = (t.front() == u'+' || t.front() == u'-') ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < u'0' || t[k] > u'9')
            return std::nullopt;
    bool ok = false;
    // Read as 64 bits, so 2147483648 converts and is then refused by the range test; a number too
    // long even for that clears ok.
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(n);
}

std::optional<double> parseReal(const QString& text, QChar decimal) {
    QString t = text.trimmed();
    if (t.isEmpty() || t.contains(QChar(u'\0')))
        return std::nullopt;
    t.replace(decimal, u'.');
    t.replace(u',', u'.');
    // "1,234.5" is "1.234.5" by now and refused, while "1,234" is read as 1.234.
    if (t.count(u'.') > 1)
        return std::nullopt; // never read as a thousands separator
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<std::int32_t> roundToInt(double value) {
    const double r = std::nearbyint(value);
    // The negated form also refuses NaN, which fails both comparisons; converting it would be
    // undefined.
    if (!(r >= std::numeric_limits<std::int32_t>::min() &&
          r <= std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return std::int32_t(r);
}

QString notInteger(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString notReal(const QString& text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

} // namespace numbers
