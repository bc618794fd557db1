// Fuzz target: text typed into a cell, read as a field value of each type,
// and the conversions of field values. Checked against the rules written out
// here, independently of the code under test:
// - parsing throws nothing but DatabaseError;
// - blank text is null, a text field keeps the text as typed;
// - an integer field takes exactly ASCII digits with an optional sign, within
//   32 bits, and what it reads prints back as the same number;
// - a number field takes a decimal number with one decimal point, typed as the
//   user's decimal symbol, a full stop or a comma, and an optional exponent,
//   and reads it as C's strtod does;
//   anything else, or a number too large for a double, is refused;
// - money shows two to four decimals (the ticks it is counted in) and no
//   thousands separator, and reads back as the amount to the tick.
#include "dbctrls/FieldText.h"
#include "errors/DatabaseError.h"
#include "store/Value.h"

#include <QRegularExpression>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace {

[[noreturn]] void fail(const char* rule, const QString& text) {
    std::fprintf(stderr, "broken rule: %s; text [%s]\n", rule, text.toUtf8().constData());
    std::abort();
}

void check(bool ok, const char* rule, const QString& text) {
    if (!ok)
        fail(rule, text);
}

bool matches(const QString& pattern, const QString& text) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

// The value parse gives, or nothing when it refused the text.
std::optional<Value> parsed(const QString& text, FieldType type, QChar decimal) {
    try {
        return fieldtext::parse(text, type, decimal);
    } catch (const DatabaseError&) {
        return std::nullopt;
    }
}

// ASCII digits with an optional sign, as a number when it fits 64 bits.
std::optional<long long> plainInteger(const QString& t) {
    if (!matches(QStringLiteral("[+-]?[0-9]+"), t))
        return std::nullopt;
    long long n = 0;
    int i = (t[0] == u'+' || t[0] == u'-') ? 1 : 0;
    for (; i < t.size(); ++i) {
        n = n * 10 + (t[i].unicode() - u'0');
        if (n > (1LL << 40))
            return n; // far out of range; the exact size does not matter
    }
    return t[0] == u'-' ? -n : n;
}

void checkInteger(const QString& text, const QString& t, QChar decimal) {
    const std::optional<Value> v = parsed(text, FieldType::Integer, decimal);
    const std::optional<long long> n = plainInteger(t);
    const bool fits = n && *n >= std::numeric_limits<std::int32_t>::min() &&
                      *n <= std::numeric_limits<std::int32_t>::max();
    check(bool(v) == fits, "an integer field takes signed ASCII digits within 32 bits", text);
    if (!v)
        return;
    check(v->isInt() && v->asInt() == *n, "an integer reads as its digits say", text);
    // What is shown reads back as the same number.
    const QString shown = fieldtext::display(*v, FieldType::Integer, decimal);
    check(matches(QStringLiteral("-?[0-9]+"), shown), "an integer shows as plain digits", text);
    const std::optional<Value> again = parsed(shown, FieldType::Integer, decimal);
    check(again && *again == *v, "a shown integer reads back the same", text);
    // The same text held as a field value converts to the same integer.
    check(Value(text).asInt() == *n, "a text value converts to its integer", text);
}

void checkNumber(const QString& text, const QString& t, FieldType type, QChar decimal) {
    const std::optional<Value> v = parsed(text, type, decimal);
    // (Comma first: "[." would open a POSIX collating element.)
    const QString sep = QStringLiteral("[,.") + QRegularExpression::escape(decimal) + u']';
    const QString number =
        QStringLiteral("[+-]?([0-9]+(%1[0-9]*)?|%1[0-9]+)([eE][+-]?[0-9]+)?").arg(sep);
    if (!matches(number, t)) {
        check(!v, "a number field refuses what is no decimal number", text);
        return;
    }
    QByteArray c = t.toLatin1();
    c.replace(char(decimal.toLatin1()), '.');
    c.replace(',', '.');
    const double expected = std::strtod(c.constData(), nullptr);
    if (!std::isfinite(expected)) {
        check(!v, "a number field refuses a number too large for a double", text);
        return;
    }
    const bool tiny = expected != 0 && std::fabs(expected) < DBL_MIN;
    if (!v) {
        // Reading a number that underflows to zero or below the normal range
        // may be refused; nothing else may.
        check(tiny || (expected == 0 && matches(QStringLiteral(".*[1-9].*"), c)),
              "a number field takes a decimal number", text);
        return;
    }
    check(v->isDouble() && v->asDouble() == expected, "a number reads as strtod reads it", text);
    const double d = v->asDouble();
    if (type == FieldType::Currency && std::fabs(d) < 1e15) {
        const QString shown = fieldtext::display(*v, type, decimal);
        check(matches(QStringLiteral("-?[0-9]+") + QRegularExpression::escape(decimal) +
                          QStringLiteral("[0-9]{2,4}"),
                      shown),
              "money shows two to four decimals and no thousands separator", text);
        const std::optional<Value> back = parsed(shown, type, decimal);
        check(back && std::fabs(back->asDouble() - d) <= 0.00005 + std::fabs(d) * 1e-15,
              "shown money is the amount to the tick", text);
    }
    // The edit text keeps 15 significant digits.
    const std::optional<Value> back = parsed(fieldtext::editText(*v, type, decimal), type, decimal);
    check(back && std::fabs(back->asDouble() - d) <= std::fabs(d) * 1e-14,
          "the edit text reads back as the number", text);
}

// A double held as a field value: as an integer it is the nearest one (a tie
// going to even) when that fits 32 bits, else the conversion fails.
void checkDoubleValue(double d) {
    std::optional<std::int32_t> got;
    try {
        got = Value(d).asInt();
    } catch (const DatabaseError&) {
    }
    std::optional<std::int32_t> expected;
    if (std::isfinite(d)) {
        const double r = std::nearbyint(d);
        if (r >= -2147483648.0 && r <= 2147483647.0)
            expected = std::int32_t(r);
    }
    check(got == expected, "a double converts to the nearest 32-bit integer or fails",
          QString::number(d, 'g', 17));
    check(Value(d).asDouble() == d || std::isnan(d), "a double stays itself",
          QString::number(d, 'g', 17));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const FieldType types[] = {FieldType::String, FieldType::Integer, FieldType::Currency,
                               FieldType::Float};
    const FieldType type = types[data[0] & 3];
    const QChar decimal = (data[0] & 4) ? u',' : u'.';
    if (size >= 9 && (data[0] & 8)) {
        double d;
        std::memcpy(&d, data + 1, sizeof d);
        checkDoubleValue(d);
    }
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        const std::optional<Value> v = parsed(text, type, decimal);
        check(v && v->isNull(), "blank text is null", text);
        return 0;
    }
    switch (type) {
    case FieldType::String: {
        const std::optional<Value> v = parsed(text, type, decimal);
        check(v && v->isText() && v->asString() == text, "a text field keeps the text", text);
        break;
    }
    case FieldType::Integer:
        checkInteger(text, t, decimal);
        break;
    case FieldType::Currency:
    case FieldType::Float:
        checkNumber(text, t, type, decimal);
        break;
    }
    return 0;
}
