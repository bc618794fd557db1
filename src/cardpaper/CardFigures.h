#pragma once

#include "costing/Card.h"

#include <QChar>
#include <QList>
#include <QString>
#include <functional>

// What the costing card shows on paper and in its CSV file: the figures as
// text, the headings of its calculations, and its sheets of six columns.
namespace cardpaper {

// The form's own facts.
inline constexpr int columnsPerSheet = 6;
QString formTitle();    // «Калькуляционная карточка»
QString formCode();     // the code by ОКУД: 0330501
QString formName();     // «Унифицированная форма № ОП-1»
QString formApproval(); // the act that approved the form

// A norm for 100 dishes: to three decimals at most, no trailing zeros.
QString normText(double norm, QChar decimal);
// A per cent: to three decimals at most, no trailing zeros.
QString percentText(double percent, QChar decimal);
// Money to the kopeck.
QString moneyText(costing::Ticks ticks, QChar decimal);
// A price of one unit as it is counted: two to four decimals.
QString priceText(costing::Ticks ticks, QChar decimal);
// «Калькуляция N 2 от 05.03.2026», or «Калькуляция текущая, не утверждена».
QString calculationHeading(const costing::Calculation& calculation);

// The rows under the lines, each a label and a calculation's figure as text:
// the set cost for 100 dishes, the markup in per cent and in roubles, the
// sale price of one dish, its yield (blank when unknown).
struct TotalRow {
    QString label;
    std::function<QString(const costing::Calculation&)> value;
};
QList<TotalRow> totalRows(QChar decimal);

// The calculations (their indices in the card) of each sheet: six to a
// sheet, oldest first, so the newest stands last on the last sheet. A card
// with no calculation still has one sheet, with no columns.
QList<QList<int>> sheets(const costing::Card& card);
// The lines (their indices) that have figures in any of the calculations.
QList<int> linesOf(const costing::Card& card, const QList<int>& calculations);

// The document's number and date: those of the newest approved calculation
// among the given ones; empty when none of them is approved.
struct DocumentMark {
    QString number;
    QString date; // dd.MM.yyyy
};
DocumentMark documentMark(const costing::Card& card, const QList<int>& calculations);

// «Калькуляционная карточка - Блины», without extension, fit for any file system.
QString cardFileName(const QString& dish);

} // namespace cardpaper
