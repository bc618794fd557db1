/*
 * Builds the card as a list of CSV lines in memory and writes them in one go. The table has three
 * fixed columns and then three for each calculation, so headings, products and totals all have to
 * add cells in the same groups of three, or the figures slide under the wrong calculation.
 * Figures, headings and total rows come from the functions that the printed card uses too.
 */
#include "cardpaper/CardCsv.h"

#include "cardpaper/CardFigures.h"
#include "csvfile/CsvWriter.h"
#include "csvfile/WholeFile.h"

namespace cardpaper {

QByteArray toCsv(const costing::Card& card, const costing::Requisites& r, QChar decimal) {
    const QChar sep = csvfile::listSeparatorFor(decimal);
    QStringList lines;
    auto line = [&](const QStringList& cells) { lines << csvfile::csvLine(cells, sep); };
    // Every calculation's index, so that the mark and the lines below are taken over the whole
    // card and not one sheet of it.
    QList<int> all;
    for (int c = 0; c < card.calculations.size(); ++c)
        all << c;
    const DocumentMark mark = documentMark(card, all);

    line({formTitle()});
    line({QStringLiteral("Организация"), r.organisation});
    line({QStringLiteral("Структурное подразделение"), r.unit});
    line({QStringLiteral("Форма по ОКУД"), formCode()});
    line({formName()});
    line({QStringLiteral("Наименование блюда"), card.dish});
    line({QStringLiteral("Номер блюда по сборнику рецептур"), card.collectionNumber});
    line({QStringLiteral("Номер документа"), mark.number});
    line({QStringLiteral("Дата составления"), mark.date});
    // Added directly and not through csvLine, as a row with no cells at all.
    lines << QString();

    // Two heading rows of equal length: a calculation's heading fills the first of its three cells
    // and two blanks follow. Two calculations make 3 + 2 * 3 = 9 cells in each row.
    QStringList top{QStringLiteral("№"), QStringLiteral("Продукт"), QStringLiteral("Ед. изм.")};
    QStringList second{QString(), QString(), QString()};
    for (const costing::Calculation& c : card.calculations) {
        top << calculationHeading(c) << QString() << QString();
        second << QStringLiteral("Норма на 100 блюд") << QStringLiteral("Цена, руб.")
               << QStringLiteral("Сумма, руб.");
    }
    line(top);
    line(second);
    int number = 0;
    for (int l : linesOf(card, all)) {
        QStringList cells{QString::number(++number), card.lines[l].product, card.lines[l].unit};
        for (const costing::Calculation& c : card.calculations) {
            // A calculation may have fewer entries than the card has lines, or an unset entry.
            // Both give three blank cells, which keep the next calculation in its place.
            if (l < c.entries.size() && c.entries[l])
                cells << normText(c.entries[l]->norm, decimal)
                      << priceText(c.entries[l]->price, decimal)
                      << moneyText(c.entries[l]->sum, decimal);
            else
                cells << QString() << QString() << QString();
        }
        line(cells);
    }
    // Each total under the sums of its calculation.
    auto total = [&](const QString& label, auto&& value) {
        // The label and two blanks fill the fixed columns, then two blanks put the value third in
        // its group: the second calculation's total is the ninth cell, under its sum.
        QStringList cells{label, QString(), QString()};
        for (const costing::Calculation& c : card.calculations)
            cells << QString() << QString() << value(c);
        line(cells);
    };
    for (const TotalRow& row : totalRows(decimal))
        total(row.label, row.value);
    lines << QString();
    line({QStringLiteral("Калькуляцию составил"), r.composedBy});
    line({QStringLiteral("Заведующий производством"), r.productionHead});
    line({QStringLiteral("Руководитель"), r.director});
    return csvfile::csvBytes(lines);
}

bool writeCsv(const costing::Card& card, const costing::Requisites& requisites, QChar decimal,
              const QString& path, QString* error) {
    return csvfile::writeWhole(path, toCsv(card, requisites, decimal), error);
}

} // namespace cardpaper
