/*
 * Converts a value by the type it holds: each conversion tries the types it can take and otherwise
 * ends in invalid(), which throws, so a null never passes for 0 or an empty text.
 */
#include "store/Value.h"

#include "errors/DatabaseError.h"
#include "text/Numbers.h"

namespace {
[[noreturn]] void invalid() {
    throw DatabaseError(QString::fromLatin1(errors::invalidConversion));
}
} // namespace

QString Value::asString() const {
    if (const auto* s = std::get_if<QString>(&v_))
        return *s;
    if (const auto* i = std::get_if<std::int32_t>(&v_))
        return QString::number(*i);
    // Fifteen significant digits: 0.1 + 0.2 gives "0.3", which need not read back as the same
    // double.
    if (const auto* d = std::get_if<double>(&v_))
        return QString::number(*d, 'g', 15);
    invalid();
}

std::int32_t Value::asInt() const {
    if (const auto* i = std::get_if<std::int32_t>(&v_))
        return *i;
    if (const auto* d = std::get_if<double>(&v_)) {
        // 2.5 gives 2, while the text "2.5" fails below, as parseInt takes digits only.
        if (const auto n = numbers::roundToInt(*d))
            return *n;
        invalid();
    }
    if (const auto* s = std::get_if<QString>(&v_))
        if (const auto n = numbers::parseInt(*s))
            return *n;
    invalid();
}

double Value::asDouble() const {
    if (const auto* d = std::get_if<double>(&v_))
        return *d;
    if (const auto* i = std::get_if<std::int32_t>(&v_))
        return *i;
    if (const auto* s = std::get_if<QString>(&v_))
        if (const auto d = numbers::parseReal(*s))
            return *d;
    invalid();
}

Value operator+(const Value& a, const Value& b) {
    // Tested first, since asString throws on a null. Numbers join as texts: 1 and 2 give "12".
    if (a.isNull() || b.isNull())
        return {};
    return Value(a.asString() + b.asString());
}
