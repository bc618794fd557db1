#include "dbctrls/FieldText.h"

#include "errors/DatabaseError.h"
#include "store/Numbers.h"

#include <QLocale>
#include <cmath>
#include <limits>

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
        return number(value.asDouble(), 'f', 2, decimal);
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
} // namespace

bool isSeparatorKey(QChar c, QChar decimal) {
    return c == decimal || c == u'.' || c == u',';
}

bool acceptsChar(QChar c, FieldType type, QChar decimal) {
    switch (type) {
    case FieldType::String:
        return true;
    case FieldType::Integer:
        return isDigit(c) || c == u'+' || c == u'-';
    case FieldType::Currency:
    case FieldType::Float:
        return isDigit(c) || c == u'+' || c == u'-' || isSeparatorKey(c, decimal) || c == u'e' ||
               c == u'E';
    }
    return false;
}

QString refusedChar(const QString& title, FieldType type, QChar c) {
    return QStringLiteral("В поле «%1» вводится %2: знак «%3» не принимается")
        .arg(title,
             type == FieldType::Integer ? QStringLiteral("целое число") : QStringLiteral("число"),
             QString(c));
}

} // namespace fieldtext
