#include "csvimport/PriceText.h"

#include "text/Numbers.h"

#include <QRegularExpression>

namespace catalog {

std::optional<double> parsePrice(const QString& text) {
    // The currency mark after the number, blanks allowed before it.
    static const QRegularExpression currency(
        QStringLiteral("\\s*(?:р\\.?|руб\\.?|₽|rub\\.?)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Digits in groups of three after the first, set apart by a space, a
    // no-break space or a narrow no-break space.
    static const QRegularExpression grouped(
        QStringLiteral("^([+-]?\\d{1,3})((?:[ \\x{00A0}\\x{202F}]\\d{3})+)([.,]\\d*)?$"));
    QString number = text.trimmed();
    number.remove(currency);
    number = number.trimmed();
    if (const QRegularExpressionMatch m = grouped.match(number); m.hasMatch()) {
        QString digits = m.captured(2);
        digits.remove(QRegularExpression(QStringLiteral("[ \\x{00A0}\\x{202F}]")));
        number = m.captured(1) + digits + m.captured(3);
    }
    return numbers::parseReal(number);
}

} // namespace catalog
