/*
 * Turns the cook's typed text for a dish's card into checked figures, and a markup back into text;
 * the first field that fails throws, so the caller gets a whole card or none.
 */
#include "costing/DishCardText.h"

#include "errors/DatabaseError.h"
#include "text/Numbers.h"

namespace costing {

namespace {

[[noreturn]] void refuse(const QString& reason) {
    throw DatabaseError(DatabaseError::Kind::General, reason);
}

} // namespace

DishCard parseDishCard(const QString& markup, const QString& yieldGrams, const QString& number,
                       QChar decimal) {
    DishCard card;
    if (markup.trimmed().isEmpty())
        refuse(QStringLiteral("Укажите наценку блюда в процентах, от 0 до 1000"));
    const std::optional<double> percent = numbers::parseReal(markup, decimal);
    if (!percent)
        refuse(QStringLiteral("Наценка «%1» — не число: укажите её в процентах, от 0 до 1000")
                   .arg(markup.trimmed()));
    if (*percent < minMarkup || *percent > maxMarkup)
        refuse(QStringLiteral("Наценка %1 % вне допустимых пределов: она должна быть от 0 до "
                              "1000 %")
                   .arg(markup.trimmed()));
    card.markup = *percent;

    // Blank text skips the check and leaves the yield as a new card has it. A typed 0 is refused,
    // not taken to mean that no yield is given.
    if (!yieldGrams.trimmed().isEmpty()) {
        const std::optional<std::int32_t> grams = numbers::parseInt(yieldGrams);
        if (!grams || *grams < 1)
            refuse(QStringLiteral("Выход «%1» не принят: укажите вес одного блюда целым числом "
                                  "граммов больше нуля или оставьте поле пустым")
                       .arg(yieldGrams.trimmed()));
        card.yieldGrams = *grams;
    }

    card.number = number.trimmed();
    if (card.number.size() > numberSize)
        refuse(QStringLiteral("Номер по сборнику рецептур длиннее %1 знаков").arg(numberSize));
    return card;
}

QString markupText(double percent, QChar decimal) {
    QString text = QString::number(percent, 'f', 6);
    // Looking for the full stop on each turn ends the loop once the stop itself is cut: 12.500000
    // becomes 12.5, and 100.000000 becomes 100, not 1.
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text.replace(u'.', decimal);
}

} // namespace costing
