#include "store/FieldValue.h"

#include "errors/DatabaseError.h"
#include "store/Numbers.h"

#include <algorithm>
#include <cmath>

namespace fieldvalue {

QString cutToSize(const QString& text, int size) {
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), qsizetype(size) * 2));
    int count = 0;
    for (qsizetype i = 0; i < text.size() && count < size; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate()) {
            continue;
        } else {
            out += c;
        }
        ++count;
    }
    return out;
}

Value coerce(const FieldDef& def, const Value& value) {
    if (value.isNull())
        return {};
    switch (def.type) {
    case FieldType::String: {
        const QString s = cutToSize(value.asString(), def.size);
        return s.isEmpty() ? Value() : Value(s);
    }
    case FieldType::Integer: {
        if (value.isText()) {
            if (value.asString().trimmed().isEmpty())
                return {};
            if (const auto n = numbers::parseInt(value.asString()))
                return Value(*n);
            throw DatabaseError(numbers::notInteger(value.asString()));
        }
        if (const auto n = numbers::roundToInt(value.asDouble()))
            return Value(*n);
        throw DatabaseError(QStringLiteral("Value %1 is out of range").arg(value.asString()));
    }
    case FieldType::Currency:
    case FieldType::Float: {
        if (value.isText()) {
            if (value.asString().trimmed().isEmpty())
                return {};
            if (const auto d = numbers::parseReal(value.asString()))
                return Value(*d);
            throw DatabaseError(numbers::notReal(value.asString()));
        }
        const double d = value.asDouble();
        if (!std::isfinite(d))
            throw DatabaseError(QStringLiteral("Invalid floating point operation"));
        return Value(d);
    }
    }
    return {};
}

} // namespace fieldvalue
