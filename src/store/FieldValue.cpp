#include "store/FieldValue.h"

#include "errors/DatabaseError.h"
#include "text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fieldvalue {

namespace {
// Walks the text's whole characters, up to `size` of them: a pair of
// surrogates is one, a lone surrogate none. Appends them to `out` when
// given; returns how many there were.
int walk(const QString& text, int size, QString* out) {
    int count = 0;
    for (qsizetype i = 0; i < text.size() && count < size; ++i) {
        const QChar c = text[i];
        const bool pair =
            c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (!pair && c.isSurrogate())
            continue;
        if (out) {
            *out += c;
            if (pair)
                *out += text[i + 1];
        }
        if (pair)
            ++i;
        ++count;
    }
    return count;
}
} // namespace

QString cutToSize(const QString& text, int size) {
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), qsizetype(size) * 2));
    walk(text, size, &out);
    return out;
}

int characterCount(const QString& text) {
    return walk(text, std::numeric_limits<int>::max(), nullptr);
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
