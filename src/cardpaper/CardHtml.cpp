/*
 * Builds the printed card as one HTML string, sheet after sheet: the heading, the table, the
 * signatures. The caller decides where pages break and passes row numbers; at such a row the table
 * is closed and a new one begun with its heading repeated. Rows are counted from 0 within a sheet,
 * through its lines and on through its totals, and the chunks handed back use the same count, so a
 * caller can match each table to its rows. Names and other text from the card and the requisites
 * are escaped on the way in.
 */
#include "cardpaper/CardHtml.h"

#include "cardpaper/CardFigures.h"

namespace cardpaper {

namespace {

// Without this, an angle bracket or an ampersand in a name would be read as markup.
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

// A value to be read on a line, or the line to write it on by hand.
QString filled(const QString& value, int blanks = 30) {
    // A value of nothing but spaces counts as blank too and gives `blanks` underscores to write
    // on.
    return value.trimmed().isEmpty() ? QString(blanks, u'_')
                                     : QStringLiteral("<u>%1</u>").arg(esc(value));
}

QString heading(const costing::Card& card, const costing::Requisites& r, const QList<int>& sheet,
                int sheetNumber, int sheetCount) {
    // Taken from this sheet's calculations alone, so the sheets of one card can carry different
    // numbers and dates.
    const DocumentMark mark = documentMark(card, sheet);
    // The first sheet begins the document and needs no break; each later one starts a new page
    // through its first table.
    QString h = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\"%1>")
                    .arg(sheetNumber > 1 ? QStringLiteral(" style=\"page-break-before: always\"")
                                         : QString());
    h += QStringLiteral("<tr><td width=\"50%\"></td><td colspan=\"2\" align=\"right\">"
                        "<small>%1<br>%2</small></td></tr>")
             .arg(esc(formName()), esc(formApproval()));
    h += QStringLiteral("<tr><td></td><td align=\"right\">Форма по ОКУД&nbsp;</td>"
                        "<td align=\"center\" style=\"border: 1px solid black\"><b>%1</b></td>"
                        "</tr>")
             .arg(esc(formCode()));
    h += QStringLiteral("<tr><td>%1<br><small>организация</small></td><td align=\"right\">"
                        "по ОКПО&nbsp;</td><td></td></tr>")
             .arg(filled(r.organisation, 60));
    h += QStringLiteral("<tr><td>%1<br><small>структурное подразделение</small></td>"
                        "<td></td><td></td></tr>")
             .arg(filled(r.unit, 60));
    h += QStringLiteral("</table>");

    h += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\"><tr>"
                        "<td width=\"30%\"></td><td align=\"center\">"
                        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                        "style=\"border-collapse: collapse\">"
                        "<tr><td rowspan=\"2\" valign=\"middle\"><b>%1</b></td>"
                        "<td align=\"center\"><small>Номер документа</small></td>"
                        "<td align=\"center\"><small>Дата составления</small></td></tr>"
                        "<tr><td align=\"center\">%2</td><td align=\"center\">%3</td></tr>"
                        "</table></td>"
                        "<td width=\"30%\" align=\"right\">УТВЕРЖДАЮ<br>Руководитель "
                        "__________ %4</td></tr></table>")
             .arg(esc(formTitle().toUpper()), esc(mark.number), esc(mark.date),
                  filled(r.director, 20));
    // Both values go into one arg() call, which fills the places in a single pass. In two chained
    // calls, a dish name containing "%2" would have the collection number put into it.
    h += QStringLiteral("<p>Наименование блюда: <b>%1</b>&nbsp;&nbsp;&nbsp; "
                        "Номер блюда по сборнику рецептур: %2")
             .arg(esc(card.dish), filled(card.collectionNumber, 10));
    if (sheetCount > 1)
        h += QStringLiteral("&nbsp;&nbsp;&nbsp; Лист %1 из %2").arg(sheetNumber).arg(sheetCount);
    return h + QStringLiteral("</p>");
}

// The table's opening and its heading rows, again on each page it starts anew.
QString tableHead(const costing::Card& card, const QList<int>& sheet, bool newPage, qreal px) {
    const int columns = int(sheet.size());
    // Every column's share of the width: the figures of six calculations
    // fit beside the product's name.
    const int product = columns > 3 ? 15 : 30;
    // Whole per cents left after the number (3), the unit (4) and the product. Six calculations:
    // (100 - 3 - 4 - 15) / 6 = 13 each. With no calculations the test avoids a division by zero.
    const int group = columns ? (100 - 3 - 4 - product) / columns : 0;
    // About three tenths of the group, rounded: for 13 it is (39 + 5) / 10 = 4.
    const int norm = (group * 3 + 5) / 10;
    const int price = norm;
    // The sum takes what remains, so the three widths add up to the group exactly: 13 - 4 - 4 = 5.
    const int sum = group - norm - price;
    // Borders and padding grow with the device's resolution. The border is kept at 1 or more,
    // since a small px such as 0.5 would round 0.375 down to 0 and the lines would vanish.
    QString t = QStringLiteral("<table width=\"100%\" border=\"%1\" cellspacing=\"0\" "
                               "cellpadding=\"%2\" style=\"border-collapse: collapse%3\"><thead>")
                    .arg(qMax(1, qRound(px * 0.75)))
                    .arg(qRound(px * 2))
                    .arg(newPage ? QStringLiteral("; page-break-before: always") : QString());
    // In "%1%" the first sign and the digit are the place to fill, and the last sign stays as the
    // per cent.
    t += QStringLiteral("<tr><th rowspan=\"2\" width=\"3%\">№</th>"
                        "<th rowspan=\"2\" width=\"%1%\">Продукт</th>"
                        "<th rowspan=\"2\" width=\"4%\">Ед. изм.</th>")
             .arg(product);
    // The heading of a calculation on two lines, both narrower than its three columns.
    for (int c : sheet)
        t += QStringLiteral("<th colspan=\"3\" width=\"%1%\">%2</th>")
                 .arg(group)
                 .arg(esc(calculationHeading(card.calculations[c]))
                          .replace(QStringLiteral(" от "), QStringLiteral("<br>от "))
                          .replace(QStringLiteral(", не "), QStringLiteral(",<br>не ")));
    // The number, product and unit cells span both heading rows, so this second row holds only the
    // three cells of each calculation.
    t += QStringLiteral("</tr><tr>");
    for (int i = 0; i < columns; ++i)
        t += QStringLiteral("<th width=\"%1%\"><small>Норма<br>на 100<br>блюд</small></th>"
                            "<th width=\"%2%\"><small>Цена,<br>руб.</small></th>"
                            "<th width=\"%3%\"><small>Сумма,<br>руб.</small></th>")
                 .arg(norm)
                 .arg(price)
                 .arg(sum);
    t += QStringLiteral("</tr></thead>");
    return t;
}

QString table(const costing::Card& card, const QList<int>& sheet, QChar decimal,
              const QSet<int>& breaks, qreal px, QList<Chunk>* chunks, int sheetIndex) {
    QString t;
    // Counts the body rows of the whole sheet and does not start again at a break, as PageBreaks
    // and Chunk number them that way.
    int row = 0;
    // A row of the table body: a new table on a new page before it, where it breaks.
    const auto open = [&] {
        // Called before each row is written, so a break falls in front of its row. With a break at
        // 5, the first table holds rows 0 to 4 and the second starts at row 5, and the chunks get
        // first rows 0 and 5. Row 0 opens the first table without a page break, even when it is
        // listed among the breaks.
        if (row == 0 || breaks.contains(row)) {
            if (row > 0)
                t += QStringLiteral("</table>");
            t += tableHead(card, sheet, row > 0, px);
            if (chunks)
                chunks->append(Chunk{sheetIndex, row});
        }
        ++row;
    };

    const QString right =
        QStringLiteral("<td align=\"right\" style=\"white-space: nowrap\">%1</td>");
    // Separate from `row`: it is the number printed beside a product, and it runs on across page
    // breaks. Lines without figures on this sheet get neither a number nor a row.
    int number = 0;
    for (int line : linesOf(card, sheet)) {
        open();
        t += QStringLiteral("<tr><td align=\"right\">%1</td><td>%2</td><td>%3</td>")
                 .arg(++number)
                 .arg(esc(card.lines[line].product), esc(card.lines[line].unit));
        for (int c : sheet) {
            const auto& entries = card.calculations[c].entries;
            // As entries may be fewer than the card's lines, the length is tested before the entry
            // is read. The blank cells in the other branch keep the later calculations under their
            // headings.
            if (line < entries.size() && entries[line]) {
                const costing::Entry& e = *entries[line];
                t += right.arg(normText(e.norm, decimal)) + right.arg(priceText(e.price, decimal)) +
                     right.arg(moneyText(e.sum, decimal));
            } else {
                t += QStringLiteral("<td></td><td></td><td></td>");
            }
        }
        t += QStringLiteral("</tr>");
    }

    auto total = [&](const QString& label, auto&& value) {
        // Totals are rows like the others, so a page can break before one: after 12 lines the
        // first total is row 12.
        open();
        // The label spans the number, product and unit columns, and each value spans the three
        // columns of its calculation.
        t += QStringLiteral("<tr><td colspan=\"3\"><b>%1</b></td>").arg(esc(label));
        for (int c : sheet)
            t += QStringLiteral("<td colspan=\"3\" align=\"right\" style=\"white-space: "
                                "nowrap\"><b>%1</b></td>")
                     .arg(esc(value(card.calculations[c])));
        t += QStringLiteral("</tr>");
    };
    // This `row` hides the counter of the same name only inside the loop; open() goes on counting
    // with the outer one, which it captured by reference.
    for (const TotalRow& row : totalRows(decimal))
        total(row.label, row.value);
    // A table is open at this point even for a card without lines, because totalRows gives five
    // rows and the first of them opens it.
    return t + QStringLiteral("</table>");
}

QString signatures(const costing::Requisites& r, bool newPage, qreal px) {
    QString s =
        QStringLiteral("<p></p><table cellspacing=\"0\" cellpadding=\"%1\"%2>")
            .arg(qRound(px * 4))
            .arg(newPage ? QStringLiteral(" style=\"page-break-before: always\"") : QString());
    // A missing name becomes a line of 24 underscores, so the card can be completed by hand.
    const auto line = [&s](const QString& role, const QString& name) {
        s += QStringLiteral("<tr><td>%1</td><td>______________<br><small>подпись</small></td>"
                            "<td>%2<br><small>расшифровка подписи</small></td></tr>")
                 .arg(esc(role), filled(name, 24));
    };
    line(QStringLiteral("Калькуляцию составил"), r.composedBy);
    line(QStringLiteral("Заведующий производством"), r.productionHead);
    line(QStringLiteral("Руководитель"), r.director);
    return s + QStringLiteral("</table>");
}

} // namespace

// Chunks are added to the list without clearing it first, so a caller who lays the card out twice
// with one list has to empty it in between.
QString toHtml(const costing::Card& card, const costing::Requisites& requisites, QChar decimal,
               const PageBreaks& breaks, qreal px, QList<Chunk>* chunks) {
    QString html = QStringLiteral("<html><body>");
    const QList<QList<int>> all = sheets(card);
    // value(s) gives an empty set for a sheet that has no entry in `rows`, so a default PageBreaks
    // puts breaks only between sheets. Going sheet by sheet also keeps the chunks in the order of
    // the text.
    for (int s = 0; s < all.size(); ++s)
        html += heading(card, requisites, all[s], s + 1, int(all.size())) +
                table(card, all[s], decimal, breaks.rows.value(s), px, chunks, s) +
                signatures(requisites, breaks.signatures.contains(s), px);
    return html + QStringLiteral("</body></html>");
}

} // namespace cardpaper
