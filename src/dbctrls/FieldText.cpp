#include "dbctrls/FieldText.h"

#include "errors/DatabaseError.h"
#include "estimate/Formats.h"
#include "store/FieldValue.h"
#include "text/Numbers.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <utility>

namespace fieldtext {

QChar decimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

namespace {
QString number(double d, char format, int precision, QChar decimal) {
    QString s = QString::number(d, format, precision);
    s.replace(u'.', decimal);
    return s;
}
} // namespace

QString display(const Value& value, FieldType type, QChar decimal) {
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::Currency:
        // As the estimate counts it: in ticks, two to four decimals shown.
        try {
            return estimate::formatPrice(estimate::priceTicks(value.asDouble()), decimal);
        } catch (const std::exception&) {
            return number(value.asDouble(), 'f', 2, decimal); // past what ticks hold
        }
    case FieldType::Float:
        return number(value.asDouble(), 'g', 15, decimal);
    default:
        return value.asString();
    }
}

QString editText(const Value& value, FieldType type, QChar decimal) {
    if (value.isNull())
        return {};
    if (type == FieldType::Currency || type == FieldType::Float)
        return number(value.asDouble(), 'g', 15, decimal);
    return value.asString();
}

Value parse(const QString& text, FieldType type, QChar decimal) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    switch (type) {
    case FieldType::String:
        return Value(text);
    case FieldType::Integer:
        if (const auto n = numbers::parseInt(t))
            return Value(*n);
        throw DatabaseError(numbers::notInteger(text));
    case FieldType::Currency:
    case FieldType::Float:
        if (const auto d = numbers::parseReal(t, decimal))
            return Value(*d);
        throw DatabaseError(numbers::notReal(text));
    }
    return {};
}

namespace {
// The digits a number is read from: 0 to 9, not the digits of other scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isSign(QChar c) {
    return c == u'+' || c == u'-';
}
} // namespace

bool isSeparatorKey(QChar c, QChar decimal) {
    return c == decimal || c == u'.' || c == u',';
}

int refusedAt(const QString& text, FieldType type, QChar decimal) {
    if (type == FieldType::String)
        return -1;
    const bool whole = type == FieldType::Integer;
    bool started = false;    // past the blanks before the number
    qsizetype blanks = -1;   // where the blanks after it began
    bool signAllowed = true; // at the start, or right after the exponent's mark
    bool digits = false;     // a digit before the exponent
    bool separator = false;
    bool exponent = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSpace()) {
            if (started && blanks < 0)
                blanks = i;
            continue;
        }
        if (blanks >= 0)
            return int(blanks); // a blank inside the number
        started = true;
        const bool sign = std::exchange(signAllowed, false);
        if (isDigit(c)) {
            digits = digits || !exponent;
            continue;
        }
        if (isSign(c) && sign)
            continue;
        if (whole)
            return int(i);
        if (isSeparatorKey(c, decimal) && !separator && !exponent) {
            separator = true;
            continue;
        }
        if ((c == u'e' || c == u'E') && digits && !exponent) {
            exponent = true;
            signAllowed = true;
            continue;
        }
        return int(i);
    }
    return -1;
}

bool tooLong(const QString& text, int size) {
    return size > 0 && fieldvalue::characterCount(text.trimmed()) > size;
}

QString cellNote(const QString& title, const QString& text, FieldType type, int size,
                 QChar decimal) {
    if (const int at = refusedAt(text, type, decimal); at >= 0)
        return QStringLiteral("В поле «%1» вводится %2: знак «%3» не принимается")
            .arg(title,
                 type == FieldType::Integer ? QStringLiteral("целое число")
                                            : QStringLiteral("число"),
                 text.mid(at, text.at(at).isHighSurrogate() ? 2 : 1));
    if (type == FieldType::String && tooLong(text, size))
        return QStringLiteral("Текст в поле «%1» — не длиннее %2 знаков, а набрано %3")
            .arg(title)
            .arg(size)
            .arg(fieldvalue::characterCount(text.trimmed()));
    return {};
}

QString cellRefusal(const QString& title, const QString& text, FieldType type, int size,
                    QChar decimal) {
    QString what;
    if (refusedAt(text, type, decimal) >= 0)
        what = type == FieldType::Integer ? QStringLiteral("не целое число")
                                          : QStringLiteral("не число");
    else if (type == FieldType::String && tooLong(text, size))
        what = QStringLiteral("длиннее %1 знаков").arg(size);
    else
        return {};
    return QStringLiteral("%1: «%2» — %3; исправьте или нажмите Esc").arg(title, text, what);
}

} // namespace fieldtext
