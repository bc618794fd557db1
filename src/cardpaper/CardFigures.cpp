/*
 * Turns the numbers of a card into the text and the lists of rows that both the CSV file and the
 * printed card show, so the two agree. Rounding is left to the costing and doc functions; the code
 * here trims zeros and sets the decimal mark. Calculations and lines are passed about as indices
 * into the card, so a list is good only for the card it was made from. sheets divides the
 * calculations, and linesOf and documentMark answer for whichever of them they are given.
 */
#include "cardpaper/CardFigures.h"

#include "costing/Figures.h"
#include "export/Document.h"
#include "export/Naming.h"

namespace cardpaper {

QString formTitle() {
    return QStringLiteral("Калькуляционная карточка");
}

QString formCode() {
    return QStringLiteral("0330501");
}

QString formName() {
    return QStringLiteral("Унифицированная форма № ОП-1");
}

QString formApproval() {
    return QStringLiteral("Утверждена постановлением Госкомстата России от 25.12.98 № 132");
}

namespace {
// To thousandths as the card's arithmetic takes them (exactly, halves away
// from zero), without trailing zeros.
QString upToThousandths(double value, QChar decimal) {
    // Asked for with a full stop whatever the caller wants, so the trimming has one mark to look
    // for; `decimal` is put in last. "12.500" becomes "12.5" and "12.000" becomes "12".
    QString text = costing::normFigure(value, u'.');
    // Without this test a whole number would lose its own zeros: "100" would turn into "1".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    text.replace(u'.', decimal);
    return text;
}
} // namespace

QString normText(double norm, QChar decimal) {
    return upToThousandths(norm, decimal);
}

QString percentText(double percent, QChar decimal) {
    return upToThousandths(percent, decimal);
}

QString moneyText(costing::Ticks ticks, QChar decimal) {
    return doc::money(ticks, decimal);
}

QString priceText(costing::Ticks ticks, QChar decimal) {
    return doc::price(ticks, decimal);
}

QString calculationHeading(const costing::Calculation& calculation) {
    // Number 0 stands for a calculation not yet approved, so neither its number nor its date is
    // shown.
    if (calculation.number == 0)
        return QStringLiteral("Калькуляция текущая, не утверждена");
    return QStringLiteral("Калькуляция N %1 от %2")
        .arg(calculation.number)
        .arg(calculation.date.toString(QStringLiteral("dd.MM.yyyy")));
}

QList<QList<int>> sheets(const costing::Card& card) {
    QList<QList<int>> out;
    for (int i = 0; i < card.calculations.size(); ++i) {
        // Index 0 opens the first list, so last() has a list to add to. Eight calculations give 0
        // to 5 on one sheet and 6 and 7 on the next.
        if (i % columnsPerSheet == 0)
            out.append(QList<int>());
        out.last() << i;
    }
    // The single empty sheet makes a loop over the sheets run once, so a card without calculations
    // still prints its heading, totals and signatures.
    if (out.isEmpty())
        out.append(QList<int>());
    return out;
}

QList<int> linesOf(const costing::Card& card, const QList<int>& calculations) {
    QList<int> out;
    for (int line = 0; line < card.lines.size(); ++line) {
        for (int c : calculations) {
            const auto& entries = card.calculations[c].entries;
            if (line < entries.size() && entries[line]) {
                out << line;
                // One calculation with figures is enough; going on would list the line again for
                // each further one. The result keeps the order of the card.
                break;
            }
        }
    }
    return out;
}

DocumentMark documentMark(const costing::Card& card, const QList<int>& calculations) {
    DocumentMark mark;
    for (int c : calculations) {
        const costing::Calculation& calculation = card.calculations[c];
        // The search goes on after a match and a later one replaces it: numbers 1, 2, 0 give 2.
        // The newest is therefore found only if the indices come oldest first.
        if (calculation.number > 0) {
            mark.number = QString::number(calculation.number);
            mark.date = calculation.date.toString(QStringLiteral("dd.MM.yyyy"));
        }
    }
    return mark;
}

QString cardFileName(const QString& dish) {
    return doc::safeFileName(formTitle() + QStringLiteral(" - ") + dish);
}

QList<TotalRow> totalRows(QChar decimal) {
    using C = costing::Calculation;
    // The functions hold their own copy of `decimal`, because the rows are used after this call
    // has returned.
    return {
        {QStringLiteral("Общая стоимость сырьевого набора на 100 блюд, руб."),
         [decimal](const C& c) { return moneyText(c.setCost, decimal); }},
        {QStringLiteral("Наценка, %"),
         [decimal](const C& c) { return percentText(c.markupPercent, decimal); }},
        {QStringLiteral("Наценка, руб."),
         [decimal](const C& c) { return moneyText(c.markup, decimal); }},
        {QStringLiteral("Цена продажи одного блюда, руб."),
         [decimal](const C& c) { return moneyText(c.salePrice, decimal); }},
        {QStringLiteral("Выход одного блюда в готовом виде, г"),
         [](const C& c) { return c.yieldGrams ? QString::number(*c.yieldGrams) : QString(); }},
    };
}

} // namespace cardpaper
