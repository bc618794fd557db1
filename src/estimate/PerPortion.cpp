/*
 * Shares a finished estimate's total and calories among the portions it makes, then puts the
 * result into words. The cost is divided in whole ticks, the calories in floating point, and a
 * portion count that is not positive stops both functions early.
 */
#include "estimate/PerPortion.h"

#include "estimate/Formats.h"

namespace estimate {

namespace {

// a / b rounded to the nearest whole number, a tie going to the even one; b > 0.
Ticks divideToEven(Ticks a, std::int64_t b) {
    // 10 / 4 leaves a tie at 2, which is even and stays; 14 / 4 leaves one at 3, which goes to 4.
    // The step takes its sign from a, since q may be zero and carry none.
    Ticks q = a / b;
    const Ticks r = a % b;
    const std::uint64_t twice = 2 * static_cast<std::uint64_t>(r < 0 ? -r : r);
    const auto whole = static_cast<std::uint64_t>(b);
    if (twice > whole || (twice == whole && (q % 2 != 0)))
        q += a < 0 ? -1 : 1;
    return q;
}

} // namespace

PerPortion perPortion(const Builder& estimate, std::int32_t portionsPerBatch,
                      const std::vector<std::optional<std::int32_t>>& energy) {
    PerPortion out;
    // Widened before multiplying, so two 32-bit factors cannot overflow.
    out.portions = std::int64_t(estimate.batches()) * portionsPerBatch;
    if (out.portions <= 0)
        return out;
    out.cost = divideToEven(estimate.total(), out.portions);
    long double calories = 0;
    const auto& lines = estimate.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        // An energy list shorter than the lines counts as having no calories for the rest.
        const std::optional<std::int32_t> e = i < energy.size() ? energy[i] : std::nullopt;
        // Quantities already cover all batches, hence the single division by all portions at the
        // end. A product used in several lines is named once in leftOut.
        if (e)
            calories += static_cast<long double>(lines[i].quantity) * *e;
        else if (!out.leftOut.contains(lines[i].product))
            out.leftOut << lines[i].product;
    }
    out.calories = static_cast<double>(calories / out.portions);
    return out;
}

QStringList perPortionLines(const PerPortion& portion, QChar decimal) {
    if (portion.portions <= 0)
        return {QStringLiteral("На одну порцию: порций не получается")};
    QStringList lines;
    lines << QStringLiteral("Порций получится: %1").arg(portion.portions)
          << QStringLiteral("Одна порция стоит: %1 руб").arg(formatMoney(portion.cost, 0, decimal))
          << QStringLiteral("Калорий в одной порции: %1")
                 .arg(formatQuantity(portion.calories, 0, decimal));
    if (!portion.leftOut.isEmpty())
        lines << QStringLiteral("Без калорий, не учтены: ") +
                     portion.leftOut.join(QStringLiteral(", "));
    return lines;
}

} // namespace estimate
