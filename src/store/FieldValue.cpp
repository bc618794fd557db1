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

namespace {
// A number given as text: a blank text is empty, any other must read as one.
template <typename Parse>
Value numberFromText(const QString& text, Parse parse, QString (*refusal)(const QString&)) {
    if (text.trimmed().isEmpty())
        return {};
    if (const auto n = parse(text))
        return Value(*n);
    throw DatabaseError(refusal(text));
}
} // namespace

Value coerce(const FieldDef& def, const Value& value) {
    if (value.isNull())
        return {};
    switch (def.type) {
    case FieldType::String: {
        const QString s = cutToSize(value.asString(), def.size);
        return s.isEmpty() ? Value() : Value(s);
    }
    case FieldType::Integer: {
        if (value.isText())
            return numberFromText(value.asString(), numbers::parseInt, numbers::notInteger);
        if (const auto n = numbers::roundToInt(value.asDouble()))
            return Value(*n);
        throw DatabaseError(QStringLiteral("Value %1 is out of range").arg(value.asString()));
    }
    case FieldType::Currency:
    case FieldType::Float: {
        if (value.isText())
            return numberFromText(
                value.asString(), [](const QString& t) { return numbers::parseReal(t); },
                numbers::notReal);
        const double d = value.asDouble();
        if (!std::isfinite(d))
            throw DatabaseError(QStringLiteral("Invalid floating point operation"));
        return Value(d);
    }
    }
    return {};
}

} // namespace fieldvalue
