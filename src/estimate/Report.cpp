/*
 * Composes the fixed wording of the report around figures formatted elsewhere; each function
 * returns finished text and keeps no state.
 */
#include "estimate/Report.h"

namespace estimate::report {

QString dishLine(const QString& dishName) {
    return QStringLiteral("ГОТОВИМ: ") + dishName;
}

QString portionsLine(std::int32_t persons, std::int32_t batches) {
    return QStringLiteral("Порций на %1 персон: %2").arg(formatInt(persons), formatInt(batches));
}

QString ingredientLine(const QString& product, double quantity, const QString& unit, Ticks cost,
                       QChar decimal) {
    // The widths 16, 7, 2 and 7 line the columns up in a fixed-pitch font. They are minimums: a
    // longer name or figure pushes the rest of its line to the right instead of being cut.
    return padRight(product, 16) + QStringLiteral(" ..") + formatQuantity(quantity, 7, decimal) +
           u' ' + padRight(unit, 2) + QStringLiteral(" ..") + formatMoney(cost, 7, decimal);
}

QStringList missingProductLines(const QString& product) {
    return {QStringLiteral("ОШИБКА!!!"),
            QStringLiteral("Нет данных о необходимом продукте: ") + product};
}

QString totalLine(Ticks total, QChar decimal) {
    return QStringLiteral("Сумма: ") + formatMoney(total, 0, decimal) + QStringLiteral(" руб");
}

} // namespace estimate::report
