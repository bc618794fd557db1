#include "estimate/Money.h"

#include "estimate/ArithmeticError.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace estimate {

namespace {

[[noreturn]] void invalidOperation() {
    throw ArithmeticError(QStringLiteral("Invalid floating point operation"));
}

// Rounds to a whole number of ticks, ties to even, checking the range.
Ticks toTicks(long double x) {
    constexpr long double limit = 9223372036854775808.0L; // 2^63
    if (!std::isfinite(x))
        invalidOperation();
    const long double r = std::nearbyintl(x); // the default mode rounds ties to even
    if (r >= limit || r < -limit)
        invalidOperation();
    return static_cast<Ticks>(r);
}

} // namespace

std::int32_t batchCount(std::int32_t portions, std::int32_t persons) {
    if (portions == 0)
        throw ArithmeticError(QStringLiteral("Division by zero"));
    // 32-bit wrap-around, as the arithmetic of the original machine word.
    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(portions) +
                                               static_cast<std::uint32_t>(persons) - 1u);
    if (portions == -1 && sum == std::numeric_limits<std::int32_t>::min())
        throw ArithmeticError(QStringLiteral("Integer overflow"));
    return sum / portions;
}

Ticks priceTicks(double price) {
    return toTicks(static_cast<long double>(price) * 10000.0L);
}

Ticks costTicks(Ticks price, double quantity) {
    static_assert(std::numeric_limits<long double>::digits >= 64,
                  "the cost needs a 64-bit significand");
    return toTicks(static_cast<long double>(price) * static_cast<long double>(quantity));
}

Ticks addTicks(Ticks a, Ticks b) {
    Ticks sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        invalidOperation();
    return sum;
}

} // namespace estimate
