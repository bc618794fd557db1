#include "FieldText.h"

#include "DatabaseError.h"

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
    bool ok = false;
    switch (type) {
    case FieldType::String:
        return Value(text);
    case FieldType::Integer: {
        // Qt's conversion stops at a NUL character: the whole text must be the number.
        const qlonglong n = t.toLongLong(&ok);
        if (!ok || t.contains(QChar(u'\0')) || n < std::numeric_limits<std::int32_t>::min() ||
            n > std::numeric_limits<std::int32_t>::max())
            throw DatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return Value(std::int32_t(n));
    }
    case FieldType::Currency:
    case FieldType::Float: {
        // Either separator stands for the decimal point; a second one is
        // refused rather than read as a thousands separator.
        QString c = t;
        c.replace(decimal, u'.');
        c.replace(u',', u'.');
        const double d = c.count(u'.') > 1 ? 0.0 : c.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            throw DatabaseError(
                QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return Value(d);
    }
    }
    return {};
}

bool isSeparatorKey(QChar c, QChar decimal) {
    return c == decimal || c == u'.' || c == u',';
}

bool acceptsChar(QChar c, FieldType type, QChar decimal) {
    switch (type) {
    case FieldType::String:
        return true;
    case FieldType::Integer:
        return c.isDigit() || c == u'+' || c == u'-';
    case FieldType::Currency:
    case FieldType::Float:
        return c.isDigit() || c == u'+' || c == u'-' || isSeparatorKey(c, decimal) || c == u'e' ||
               c == u'E';
    }
    return false;
}

} // namespace fieldtext
