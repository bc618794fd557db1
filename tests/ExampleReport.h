#pragma once

#include <QRegularExpression>
#include <QStringList>

// The example estimate: Блины, 4 portions, 10 persons; Мука 0.5 at 30.00 a кг,
// Молоко 1 at 25.50 a л, Яйцо 2 at 4.15 a шт. Its lines with the full stop.
inline const QStringList blinyHeading = {"ГОТОВИМ: Блины", "Порций на 10 персон: 3", ""};
inline const QStringList blinyLines = {"Мука             ..    1.5 кг ..  45.00",
                                       "Молоко           ..    3.0 л  ..  76.50",
                                       "Яйцо             ..    6.0 шт ..  24.90"};
inline const QStringList blinyTotal = {"", "Сумма: 146.40 руб"};

// The same text with another decimal separator.
inline QString withDecimal(QString text, QChar decimal) {
    static const QRegularExpression number("(\\d)\\.(\\d)");
    return text.replace(number, QString("\\1") + decimal + "\\2");
}
